// Number labels: value phrases, complex numbers, short texts, input texts and sample lines.
#include "figures/labels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::figures {
namespace labels_test {
namespace {

// Feeds JSON snippets and typed inputs to the label helpers and compares the text they return,
// where an empty optional means that the value gets no label. The larger tests are tables of named
// cases walked by one loop, and the name is printed when a case fails. The helper parse turns the
// JSON text of a case into the value under test; it takes the parsed value with no check of its
// own, so each snippet must be well-formed JSON.
json::JsonValue parse(std::string_view text) { return json::json_parse(text).value(); }

TEST(FiguresLabels, ValuePhrases) {
  struct Case {
    const char* name;
    std::string json;
    std::string_view unit;
    std::optional<std::string_view> phrase;
  };
  std::string long_list = "[";
  // The first element goes in without a comma, so the text is a valid array of 401 ones. Its case
  // expects no phrase although each element is a number, so the length alone rules it out.
  for (int i = 0; i < 401; ++i) long_list += i == 0 ? "1" : ",1";
  long_list += "]";
  const Case cases[] = {
      {"number", "-2", "1", "det = -2"},
      {"number with unit", "1.23456", "m", "det = 1.235 m"},
      {"complex", "{\"re\": 1.5, \"im\": 2}", "m", "det = 1.5 + 2i"},
      {"complex negative imaginary", "{\"re\": 0, \"im\": -1}", "", "det = 0 - 1i"},
      {"list of four whole", "[1, 2.5, -3, 4]", "", "det = [1, 2.5, -3, 4]"},
      {"list of five", "[1, 2.5, -3, 4, 5]", "s", "det = [1, 2.5, -3, 4, ...] s"},
      {"list of 401", long_list, "", std::nullopt},
      {"list with a string", "[1, \"a\"]", "", std::nullopt},
      {"empty list", "[]", "", std::nullopt},
      {"matrix", "[[1, 2], [3, 4]]", "", std::nullopt},
      {"boolean", "true", "", "det = yes"},
      {"short string", "\"full rank\"", "m", "det = full rank"},
      {"long string", "\"" + std::string(49, 'x') + "\"", "", std::nullopt},
      {"null", "null", "", std::nullopt},
      {"object without parts", "{\"re\": 1}", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const AnswerValue value{"det", std::string(c.unit), "", parse(c.json)};
    const std::optional<std::string> phrase = figures_value_phrase(value);
    // Both sides must agree on presence before the texts are compared, since the line below
    // dereferences both optionals. A mismatch leaves the test at once, so later cases do not run.
    ASSERT_EQ(phrase.has_value(), c.phrase.has_value()) << c.name;
    if (phrase) {
      EXPECT_EQ(*phrase, *c.phrase) << c.name;
    }
  }
}

TEST(FiguresLabels, ANumberBeyondTheDoublesHasNoPhrase) {
  // The number is built from its text because 1e999 lies beyond the largest double, about 1.8e308.
  const AnswerValue huge{"det", "", "", json::JsonValue::number("1e999")};
  EXPECT_FALSE(figures_value_phrase(huge));
}

TEST(FiguresLabels, ComplexAndShortTexts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(figures_format_complex(3, 0), "3");
  // Minus zero compares equal to zero, so the imaginary part is left out just as for 0.
  EXPECT_EQ(figures_format_complex(3, -0.0), "3");
  EXPECT_EQ(figures_format_complex(nan, 1), "nan + 1i");
  EXPECT_EQ(figures_format_complex(1, nan), "1 + nani");
  EXPECT_EQ(figures_json_complex(parse("{\"im\": 2, \"re\": 1, \"x\": \"y\"}")), (std::pair{1.0, 2.0}));
  EXPECT_FALSE(figures_json_complex(parse("\"1\"")));
  EXPECT_EQ(figures_json_short_text(parse("false")), "no");
  EXPECT_FALSE(figures_json_short_text(parse("3")));
  // One element that is no number voids the whole list, while an empty array still gives a list,
  // with nothing in it.
  EXPECT_FALSE(figures_json_number_list(parse("[1, null]").items()));
  EXPECT_EQ(figures_json_number_list(parse("[]").items()), std::vector<double>{});
}

TEST(FiguresLabels, InputTexts) {
  struct Case {
    const char* name;
    engine::InputValue value;
    std::optional<std::string> text;
  };
  // The type held by the value decides the text: the integer -7 gives -7, but the double 2.0 keeps
  // its point. A JSON string loses its quotes, and arrays and null have no text.
  const Case cases[] = {
      {"text", std::string("3 m"), "3 m"},
      {"int", std::int64_t{-7}, "-7"},
      {"float whole", 2.0, "2.0"},
      {"float small", 1e-05, "1e-05"},
      {"float tenth", 0.1, "0.1"},
      {"json true", parse("true"), "true"},
      {"json string", parse("\"x\""), "x"},
      {"json array", parse("[1]"), std::nullopt},
      {"json null", parse("null"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_input_text(c.value), c.text) << c.name;
}

TEST(FiguresLabels, SampleLines) {
  const std::vector<std::string> labels{"a", "b", "c"};
  // Three labels meet two values: the lines follow the values, so c gets none.
  const std::vector<std::optional<double>> values{1.23456, std::nullopt};
  EXPECT_EQ(figures_sample_lines(labels, values), (std::vector<std::string>{"a: 1.235", "b: no answer"}));
}

}  // namespace
}  // namespace labels_test
}  // namespace qv::figures
