// The explanation filler, its placeholder reader and the value formatter: every placeholder kind
// and where it looks, text that only resembles a placeholder, failed fills, and each value form.
#include "explain/explain.hpp"

#include <gtest/gtest.h>

namespace qv::explain {
namespace explain_test {
namespace {

// Unlike a recorded failure, value() throws when the text is not JSON, which ends the current test
// at once; the contexts and values below therefore have to be valid JSON.
json::JsonValue parse(std::string_view text) { return json::json_parse(text).value(); }

// x is both an input and an output; t has a unit; u has the unit "1"; n a null unit; m no unit
// member; e an empty unit; z is no object; w has no value; bad holds a value without text.
constexpr std::string_view kContext = R"({
  "inputs": {"A": {"value": [[1, 2], [3, 4]], "unit": ""}, "x": {"value": 1, "unit": ""},
             "t": {"value": 12, "unit": "s"}, "only_in": {"value": 5, "unit": ""},
             "k": {"value": 2, "unit": 7}},
  "outputs": {"x": {"value": 2.50, "unit": ""}, "u": {"value": 12, "unit": "1"},
              "n": {"value": 3, "unit": null}, "m": {"value": 4}, "e": {"value": 6, "unit": ""},
              "z": 9, "w": {"unit": "m"}, "bad": {"value": [1, null], "unit": ""},
              "b": {"value": true, "unit": ""}}})";

TEST(ExplainFill, FillsOrFailsAsAWhole) {
  struct Case {
    const char* name;
    std::string_view text;
    std::optional<std::string> filled;  // none: the fill fails
  };
  // Two kinds of trouble are kept apart. Text that does not have the exact form of a placeholder
  // is copied as it stands, and reading resumes right after its opening brace: in "{{in:only_in}}"
  // the first brace is kept, the second opens a placeholder, and the last brace is plain text,
  // which gives "{5}". A well-formed placeholder that finds nothing makes the whole fill fail,
  // even if others could be filled. A missing unit fails only under unit; val then writes the
  // number alone.
  const Case cases[] = {
      {"no braces", "Plain text, even } closing braces.", "Plain text, even } closing braces."},
      {"empty template", "", ""},
      {"input matrix", "A = {in:A}.", "A = [[1, 2], [3, 4]]."},
      {"val prefers the output", "{val:x}", "2.5"},
      {"in reads inputs only", "{in:x}", "1"},
      {"out does not read inputs", "{out:only_in}", std::nullopt},
      {"val falls back on inputs", "{val:only_in}", "5"},
      {"value with its unit", "{val:t}", "12 s"},
      {"unit 1 is no unit", "{val:u}", "12"},
      {"unit text", "{unit:t}", "s"},
      {"a unit that is no text is its JSON", "{val:k} {unit:k}", "2 7 7"},
      {"empty unit", "{unit:e}", std::nullopt},
      {"unit 1", "{unit:u}", std::nullopt},
      {"null unit", "{unit:n}", std::nullopt},
      {"missing unit", "{unit:m}", std::nullopt},
      {"null and missing units add nothing", "{val:n}/{val:m}", "3/4"},
      {"doubled braces", "{{in:only_in}}", "{5}"},
      {"blank before kind", "{ in:A}", "{ in:A}"},
      {"upper-case kind", "{IN:A}", "{IN:A}"},
      {"blank in name", "{in:A B}", "{in:A B}"},
      {"empty name", "{in:}", "{in:}"},
      {"name starting with a digit", "{in:1x}", "{in:1x}"},
      {"no kind", "{x}", "{x}"},
      {"no closing brace", "{in:A with no closing brace", "{in:A with no closing brace"},
      {"a later brace inside rejected text", "{x {in:only_in}", "{x 5"},
      {"unknown symbol", "{val:nothing}", std::nullopt},
      {"one failure fails all", "{out:missing} then {out:x}", std::nullopt},
      {"entry not an object", "{out:z}", std::nullopt},
      {"entry without a value", "{out:w}", std::nullopt},
      {"value without text", "{out:bad}", std::nullopt},
      {"boolean", "{out:b}", "yes"},
      {"multi-byte text kept", "λ = {out:x} ≥ 0", "λ = 2.5 ≥ 0"},
  };
  const json::JsonValue context = parse(kContext);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are optionals, so a failed fill and an empty text are different results: the
    // empty template must give "" and not nothing.
    EXPECT_EQ(explain_fill(c.text, context), c.filled);
  }
}

TEST(ExplainFill, MissingOrMalformedMapsAreEmpty) {
  // No maps at all, maps of the wrong type, and contexts that are no object. In none of these may
  // the lookup assume an object; it must simply find no entry.
  for (std::string_view context : {R"({})", R"({"inputs": [1], "outputs": "x"})", R"([1, 2])", "null"}) {
    SCOPED_TRACE(context);
    const json::JsonValue value = parse(context);
    EXPECT_EQ(explain_fill("no placeholders", value), "no placeholders");
    // A lookup in an unusable map ends like an unknown symbol, with no text at all, and not with
    // the placeholder left standing in the sentence.
    EXPECT_EQ(explain_fill("{val:x}", value), std::nullopt);
  }
}

// The floats of one sentence share one rule: beside a value written to six digits no whole float
// shows all its digits, so the norms of a matrix with 1e12 on its diagonal do not read as if the
// 2-norm were the smallest; the next sentence starts afresh, and exact integers keep every digit.
TEST(ExplainFill, OneRuleForTheNumbersOfASentence) {
  // The spelling of the numbers matters: 1000000000003 without a point is an integer and keeps its
  // digits, while 1000000000003.0 is a float and follows the rule of its sentence. The values of a
  // and b are 2 apart and agree in their first six digits; c differs from them within six.
  const json::JsonValue context = parse(R"({"inputs": {"n": {"value": 1000000000003},
      "a": {"value": 9007199254740992.0}, "b": {"value": 9007199254740994.0}, "c": {"value": 9007299254740992.0}},
      "outputs": {"f": {"value": 2000000000000.0}, "one": {"value": 1000000000003.0},
                  "two": {"value": 1000000000002.9998}, "len": {"value": 1000000000000.0},
                  "half": {"value": 0.5}, "u": {"value": [1.0, 1e-12]}}})");
  struct Case {
    const char* name;
    std::string_view text;
    std::string filled;
  };
  // The value of two, 1000000000002.9998, is not whole and is written as 1e+12, so f beside it
  // becomes 2e+12; without such a neighbour f is 2000000000000. Even 0.5, which loses nothing,
  // switches the rule on. Inputs a and b would both read 9.0072e+15, so they get all their digits
  // in the sentence they share, and a returns to six digits in the next one. The pair a and c is
  // already distinct as 9.0072e+15 and 9.0073e+15.
  const Case cases[] = {
      {"norms of one sentence", "Frobenius {out:f}, 1-norm {out:one} and 2-norm {out:two}.",
       "Frobenius 2e+12, 1-norm 1e+12 and 2-norm 1e+12."},
      {"whole floats alone keep their digits", "Frobenius {out:f} and 1-norm {out:one}.",
       "Frobenius 2000000000000 and 1-norm 1000000000003."},
      {"a later sentence keeps its own rule", "The 2-norm is {out:two}. The 1-norm is {out:one}.",
       "The 2-norm is 1e+12. The 1-norm is 1000000000003."},
      {"a list in the sentence counts", "The length is {out:len} and the unit vector {out:u}.",
       "The length is 1e+12 and the unit vector [1, 1e-12]."},
      {"an exact fraction rounds nothing but is written to six digits", "{out:one} and {out:half}",
       "1e+12 and 0.5"},
      {"an exact integer keeps every digit", "{in:n} beside {out:two}", "1000000000003 beside 1e+12"},
      {"a point inside a number ends no sentence", "{out:one} is 1.5 times {out:two}", "1e+12 is 1.5 times 1e+12"},
      {"two inputs that six digits do not tell apart get the digits that do",
       "From {in:a} and {in:b} to {out:one}. Then {in:a} alone.",
       "From 9007199254740992 and 9007199254740994 to 1000000000003. Then 9.0072e+15 alone."},
      {"inputs that six digits tell apart keep six", "{in:a} and {in:c}", "9.0072e+15 and 9.0073e+15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(explain_fill(c.text, context), c.filled);
  }
}

TEST(ExplainReadPlaceholder, CoversKindColonNameAndBrace) {
  // The reader is given the text after the opening brace, which is why none appears here.
  const auto placeholder = explain_read_placeholder("unit:rank_A2} rest");
  ASSERT_TRUE(placeholder.has_value());
  EXPECT_EQ(placeholder->kind, "unit");
  EXPECT_EQ(placeholder->name, "rank_A2");
  // Four letters, the colon, seven characters of name and the closing brace make 13. The brace is
  // included, so a caller that skips this length stands on the first character after the
  // placeholder.
  EXPECT_EQ(placeholder->length, 13u);
  EXPECT_TRUE(explain_read_placeholder("out:_} x").has_value());
  // These stop at each stage: nothing, a kind without its colon, no name, an empty name, a
  // character that names may not hold, one beyond ASCII, an unknown kind and a missing one.
  for (std::string_view text : {"", "in", "in:", "in:}", "val:a-b}", "val:é}", "vals:a}", ":a}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(explain_read_placeholder(text).has_value());
  }
}

TEST(ExplainFormatValue, WritesEveryJsonKind) {
  struct Case {
    const char* name;
    std::string_view json;
    std::optional<std::string> text;
  };
  // Whole floats keep their digits below 10^15: 999999999999999 is written out, 1e15 is not. Other
  // floats get six significant digits, so 1234567.5 becomes 1.23457e+06. An object is complex only
  // with exactly the two numeric members re and im, and the sign of im, even of -0.0, becomes the
  // operator. A null at any depth leaves no text. Six digits of the stored 1e-320 would read
  // 9.99989e-321, because subnormals are that coarse; hence the shortest decimal for them.
  const Case cases[] = {
      {"decimal", "2.50", "2.5"},
      {"small exponent", "1e-7", "1e-07"},
      {"upper-case exponent", "1E3", "1000"},
      {"whole float keeps its digits", "1234567.0", "1234567"},
      {"whole float in e-notation", "5.177542208e9", "5177542208"},
      {"largest whole float with all digits", "-999999999999999.0", "-999999999999999"},
      {"whole float at 10^15", "1e15", "1e+15"},
      {"whole float beyond 10^15 holds no last digit", "-9007199254740991.0", "-9.0072e+15"},
      {"whole float at 2^53", "9007199254740992.0", "9.0072e+15"},
      {"large fraction", "1234567.5", "1.23457e+06"},
      {"whole complex parts", R"({"re": 2500000.0, "im": -1e7})", "2500000 - 10000000i"},
      {"integer of 30 digits", "123456789012345678901234567890", "123456789012345678901234567890"},
      {"negative integer", "-42", "-42"},
      {"integer minus zero", "-0", "0"},
      {"float minus zero keeps its sign", "-0.0", "-0"},
      {"float minus zero in a list", "[-0.0, 0.0, 2]", "[-0, 0, 2]"},
      {"complex", R"({"re": 1, "im": -2})", "1 - 2i"},
      {"complex either order", R"({"im": 0, "re": 1.5})", "1.5 + 0i"},
      {"complex negative zero", R"({"re": 0.1, "im": -0.0})", "0.1 - 0i"},
      {"complex part not a number", R"({"re": 1, "im": "x"})", std::nullopt},
      {"three members is an object", R"({"re": 1, "im": 2, "k": 3})", "{re: 1, im: 2, k: 3}"},
      {"object", R"({"a": [1, 2], "b": "c"})", "{a: [1, 2], b: c}"},
      {"empty object", "{}", "{}"},
      {"object with a null member", R"({"a": null})", std::nullopt},
      {"true", "true", "yes"},
      {"false", "false", "no"},
      {"null", "null", std::nullopt},
      {"text", R"("x = 1")", "x = 1"},
      {"empty array", "[]", "[]"},
      {"matrix", "[[1, 0.5], [1e20, -3]]", "[[1, 0.5], [1e+20, -3]]"},
      {"whole floats of a list beside a rounded one", "[1000000000003.0, 1000000000002.9998, 2.0]", "[1e+12, 1e+12, 2]"},
      {"whole floats of a list beside an exact fraction", "[1234567.0, 0.5]", "[1.23457e+06, 0.5]"},
      {"integers of a list beside a rounded float keep every digit", "[1234567, 0.1]", "[1234567, 0.1]"},
      {"characteristic coefficients near 2^53", "[1.0, -9007199254740994.0, 9007199254740991.0]",
       "[1, -9.0072e+15, 9.0072e+15]"},
      {"complex parts share the rule", R"({"re": 2500000.0, "im": 0.25})", "2.5e+06 + 0.25i"},
      {"complex vector", R"([{"re": 1, "im": 1}, {"re": 1, "im": -1}])", "[1 + 1i, 1 - 1i]"},
      {"array with a null inside", "[[1], [null]]", std::nullopt},
      // A subnormal has fewer digits than six: its shortest decimal is what was typed.
      {"subnormal as typed", "1e-320", "1e-320"},
      {"smallest float", "5e-324", "5e-324"},
      {"subnormals of a vector", "[3e-320, -4e-320, 0.0]", "[3e-320, -4e-320, 0]"},
      {"subnormal of many digits rounded", "1.2345678e-310", "1.23457e-310"},
      {"subnormal complex parts", R"({"re": 1e-320, "im": -5e-324})", "1e-320 - 5e-324i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values are formatted directly here, without a template, so numbers share a rule only
    // within one list or one complex value.
    EXPECT_EQ(explain_format_value(parse(c.json)), c.text);
  }
}

}  // namespace
}  // namespace explain_test
}  // namespace qv::explain
