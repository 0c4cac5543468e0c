// The texts of input values that messages show: json_py_repr, input_repr, input_text, row_repr,
// and the two readings of a JSON number's text.
#include "coerce/input_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coerce_test_support.hpp"

namespace qv::coerce::test {
namespace input_value_test {
namespace {

// The JSON text is parsed before it is written back, so `repr` shows what survives the reading,
// not the spelling of `json`.
struct JsonReprCase {
  const char* name;
  std::string_view json;
  std::string_view repr;
};

// Numbers are the subtle rows. A text that reads as a 64-bit integer is written as one, so "-0"
// becomes 0; any other is written as a float, so 9223372036854775808 turns into
// 9.223372036854776e+18. A number too large for a double is written nan, not inf.
TEST_F(CoerceTest, JsonPyReprWritesPythonLiterals) {
  const JsonReprCase cases[] = {
      {"null", "null", "None"},
      {"true", "true", "True"},
      {"false", "false", "False"},
      {"integer", "3", "3"},
      {"negative_zero_is_the_integer_zero", "-0", "0"},
      {"smallest_int64", "-9223372036854775808", "-9223372036854775808"},
      {"past_int64_is_a_float", "9223372036854775808", "9.223372036854776e+18"},
      {"point_zero_stays_a_float", "2.0", "2.0"},
      {"exponent_is_a_float", "1e3", "1000.0"},
      {"small_float_scientific", "1e-5", "1e-05"},
      {"beyond_the_float_range", "1e400", "nan"},
      {"string_single_quoted", R"("a")", "'a'"},
      {"string_with_quote_double_quoted", R"("it's")", R"("it's")"},
      {"string_escapes", R"("a\nb\\")", R"('a\nb\\')"},
      {"empty_list", "[]", "[]"},
      {"empty_object", "{}", "{}"},
      {"list", R"([1, "a", null, [true, 2.5]])", "[1, 'a', None, [True, 2.5]]"},
      {"object_in_written_order", R"({"z": [1], "a": {"k": false}})", "{'z': [1], 'a': {'k': False}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_py_repr(parse(c.json)), c.repr) << c.name;
}

// The value is built from the inside out, because the point is a depth at which one call per level
// could exhaust the stack.
TEST_F(CoerceTest, JsonPyReprOfDeepNestingUsesNoRecursion) {
  constexpr std::size_t kDepth = 100'000;
  json::JsonValue v = json::JsonValue::array();
  // Counting starts at 1 since the empty list above is already the first level; after the loop
  // there are exactly kDepth lists.
  for (std::size_t i = 1; i < kDepth; ++i) {
    std::vector<json::JsonValue> items;
    // Moving keeps each turn cheap; a copy would walk the whole nest built so far. The moved-from
    // `v` is assigned anew on the next line.
    items.push_back(std::move(v));
    v = json::JsonValue::array(std::move(items));
  }
  EXPECT_EQ(json_py_repr(v), std::string(kDepth, '[') + std::string(kDepth, ']'));
}

// One value with both of its forms: `repr` for input_repr and `text` for input_text.
struct InputReprCase {
  const char* name;
  InputValue value;
  std::string_view repr;
  std::string_view text;
};

// The two forms differ only for the Text alternative, which input_text gives back raw, blanks and
// newlines included. A string held as Json keeps its quotes in both, which is why that row uses
// raw_json rather than from_json.
TEST_F(CoerceTest, InputReprQuotesTextAndInputTextDoesNot) {
  const InputReprCase cases[] = {
      {"text", text(" x "), "' x '", " x "},
      {"text_with_newline", text("a\nb"), R"('a\nb')", "a\nb"},
      {"int", i64(-3), "-3", "-3"},
      {"float_integral", f64(1.0), "1.0", "1.0"},
      {"float_large", f64(1e16), "1e+16", "1e+16"},
      {"float_nan", f64(std::nan("")), "nan", "nan"},
      {"float_minus_infinity", f64(-INFINITY), "-inf", "-inf"},
      {"json_true", raw_json("true"), "True", "True"},
      {"json_string_is_quoted_in_both", raw_json(R"("ab")"), "'ab'", "'ab'"},
      {"json_list", raw_json(R"([1, "x"])"), "[1, 'x']", "[1, 'x']"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(input_repr(c.value), c.repr) << c.name;
    EXPECT_EQ(input_text(c.value), c.text) << c.name;
  }
}

TEST_F(CoerceTest, RowReprJoinsItemReprs) {
  // The last row item holds the address of this value, so it must outlive `row`. A default
  // JsonValue is null and is written None.
  const json::JsonValue null;
  const std::vector<RowItem> row{RowItem(std::in_place_index<1>, "A"), RowItem(std::in_place_index<2>, 2),
                                 RowItem(std::in_place_index<3>, 2.5), RowItem(std::in_place_index<0>, &null)};
  EXPECT_EQ(row_repr(row), "['A', 2, 2.5, None]");
  EXPECT_EQ(row_repr({}), "[]");
}

// The two readings of one number text. An empty `integer` means the text is no 64-bit integer, an
// empty `finite` that its value overflows a double.
struct NumberTextCase {
  const char* name;
  std::string_view text;
  std::optional<std::int64_t> integer;
  std::optional<double> finite;
};

// The integer reading goes by the spelling: "1.0" and "1e3" have none although their values are
// whole. The largest int64 and the number after it round to the same double, 2^63, so only the
// integer reading tells them apart. Underflow is not a failure: 1e-400 reads as 0.0.
TEST_F(CoerceTest, JsonNumberTextReadings) {
  const NumberTextCase cases[] = {
      {"integer", "42", 42, 42.0},
      {"negative_zero", "-0", 0, -0.0},
      {"largest", "9223372036854775807", INT64_MAX, 9223372036854775807.0},
      {"one_past_largest", "9223372036854775808", std::nullopt, 9223372036854775808.0},
      {"point_zero", "1.0", std::nullopt, 1.0},
      {"exponent", "1e3", std::nullopt, 1000.0},
      {"overflow", "1e400", std::nullopt, std::nullopt},
      {"underflow_is_finite", "1e-400", std::nullopt, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_number_int64(c.text), c.integer) << c.name;
    EXPECT_EQ(json_number_finite(c.text), c.finite) << c.name;
  }
}

}  // namespace
}  // namespace input_value_test
}  // namespace qv::coerce::test
