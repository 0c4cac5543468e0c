// coerce_input for the single-value types (text, choice, integer, boolean) and the type dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coerce_input_cases.hpp"
#include "coerce_test_support.hpp"

namespace qv::coerce::test {
namespace coerce_input_test {
namespace {

// Runs coerce_input over tables of cases for the single-value types, with an exact value or
// message for each row. with_choices and with_bounds take a spec by value and return the changed
// copy, so a row can build its declaration in place. The shared run then checks the rows and names
// the one that fails. A spec refers to its choices through a span, so the strings behind it must
// live until run returns.
InputSpec with_choices(InputSpec s, std::span<const std::string> choices) {
  s.choices = choices;
  return s;
}
// Both limits are overwritten, and an empty optional means that side has no bound.
InputSpec with_bounds(InputSpec s, std::optional<CoerceLimit> min, std::optional<CoerceLimit> max) {
  s.min = min;
  s.max = max;
  return s;
}

TEST_F(CoerceTest, UnknownTypesAreRefusedWithTheTypeQuoted) {
  // The type name must match exactly, capitals included. It is quoted in single quotes, or in
  // double quotes if it contains a single one.
  const Case cases[] = {
      {"number_is_read_by_the_driver", spec("A", "number"), text("3"), says("A: unknown input type 'number'")},
      {"type_names_are_case_sensitive", spec("A", "Vector"), text("1 2"), says("A: unknown input type 'Vector'")},
      {"empty_type", spec("A", ""), text("x"), says("A: unknown input type ''")},
      {"quote_in_type", spec("A", "it's"), text("x"), says(R"(A: unknown input type "it's")")},
  };
  run(cases);
}

TEST_F(CoerceTest, TextCountsCodePointsAndBoundsOnlyTypedText) {
  // Length is counted before any trimming: "  ab  " has 2 + 2 + 2 = 6 characters and exceeds 4,
  // though the same text as a JSON string is accepted unchanged. "héllo" has 5 code points but 6
  // bytes, so with both limits at 5 a count of bytes would refuse it. Values that are not text are
  // refused and shown in Python's spelling, such as None.
  const Case cases[] = {
      {"over_max_counts_the_blanks", with_lengths(spec("A", "text"), {}, 4), text("  ab  "),
       says("A: allows at most 4 entries, got 6")},
      {"json_string_skips_the_bounds", with_lengths(spec("A", "text"), {}, 4), raw_json(R"("  ab  ")"), text_of("  ab  ")},
      {"under_min", with_lengths(spec("A", "text"), 3, {}), text("ab"), says("A: needs at least 3 entries, got 2")},
      {"code_points_not_bytes", with_lengths(spec("A", "text"), 5, 5), text("h\u00e9llo"), text_of("h\u00e9llo")},
      {"empty_text", spec("A", "text"), text(""), text_of("")},
      {"int", spec("A", "text"), i64(3), says("A: expected text, got 3")},
      {"float", spec("A", "text"), f64(2.5), says("A: expected text, got 2.5")},
      {"null", spec("A", "text"), raw_json("null"), says("A: expected text, got None")},
      {"list", spec("A", "text"), raw_json(R"([1, "a"])"), says("A: expected text, got [1, 'a']")},
  };
  run(cases);
}

TEST_F(CoerceTest, ChoiceMatchesWithoutCaseAndYieldsTheDeclaredSpelling) {
  // Named vectors rather than temporaries in the rows, because a temporary would be gone before
  // run reads the span.
  const std::vector<std::string> fast_slow{"fast", "Slow"};
  const std::vector<std::string> capital_fast{"Fast", "FAST"};
  const std::vector<std::string> a_b{"a", "b"};
  const std::vector<std::string> accented{"\u00e9t\u00e9"};
  const std::vector<std::string> padded{" fast"};
  const std::vector<std::string> none;
  // The typed text is trimmed and both sides are compared in lower case, beyond ASCII too. The
  // choices keep their blanks, so " fast" is not matched by "fast". With "Fast" and "FAST" both
  // equal to the input, the earlier one is returned. A refusal lists the choices as declared, even
  // when the list is empty.
  const Case cases[] = {
      {"user_text_trimmed", with_choices(spec("A", "choice"), fast_slow), text("  Fast "), text_of("fast")},
      {"declared_spelling_returned", with_choices(spec("A", "choice"), fast_slow), text("SLOW"), text_of("Slow")},
      {"first_equal_choice_wins", with_choices(spec("A", "choice"), capital_fast), text("fast"), text_of("Fast")},
      {"unicode_lower_casing", with_choices(spec("A", "choice"), accented), text("\u00c9T\u00c9"), text_of("\u00e9t\u00e9")},
      {"int_shown_plain", with_choices(spec("A", "choice"), a_b), i64(3), says("A: one of a, b; got 3")},
      {"text_shown_quoted", with_choices(spec("A", "choice"), a_b), text("c"), says("A: one of a, b; got 'c'")},
      {"choices_are_not_trimmed", with_choices(spec("A", "choice"), padded), text("fast"), says("A: one of  fast; got 'fast'")},
      {"no_choices", with_choices(spec("A", "choice"), none), text("x"), says("A: one of ; got 'x'")},
  };
  run(cases);
}

TEST_F(CoerceTest, IntegerReadsWholeNumbersWrittenExactly) {
  const InputSpec n = spec("n", "integer");
  // Commas pass only as thousands separators: "1,000" is 1000, while "6,4" and "1,0000" are not
  // numbers. Whole numbers in text are read exactly down to the smallest 64-bit integer, but a
  // double is accepted only up to 2^53 = 9007199254740992, because above that neighbouring whole
  // numbers share one double. The messages differ by cause: not a number, not finite, or not a
  // whole number written exactly. JSON true and false are refused rather than read as 1 and 0.
  const Case cases[] = {
      {"thousands_comma", n, text("1,000"), int_of(1000)},
      {"thousands_underscore", n, text("1_000"), int_of(1000)},
      {"thousands_commas_in_groups_of_three", n, text("\u22121,234,567"), int_of(-1234567)},
      {"comma_not_between_thousands", n, text("6,4"), says("n: '6,4' is not a number")},
      {"comma_before_four_digits", n, text("1,0000"), says("n: '1,0000' is not a number")},
      {"comma_first", n, text(",100"), says("n: ',100' is not a number")},
      {"plus_sign", n, text("+7"), int_of(7)},
      {"minus_sign_u2212", n, text("\u22125"), int_of(-5)},
      {"blanks_around", n, text(" 42 "), int_of(42)},
      {"smallest_int64", n, text("-9223372036854775808"), int_of(INT64_MIN)},
      {"text_point_zero", n, text("2.0"), int_of(2)},
      {"text_exponent", n, text("1e3"), int_of(1000)},
      {"json_number_point_zero", n, raw_json("2.0"), int_of(2)},
      {"json_number_integer", n, raw_json("-0"), int_of(0)},
      {"float_point_zero", n, f64(2.0), int_of(2)},
      {"int", n, i64(-12), int_of(-12)},
      {"two_to_the_53_accepted", n, f64(9007199254740992.0), int_of(9007199254740992)},
      {"two_to_the_53_plus_2_refused", n, f64(9007199254740994.0),
       says("n: expected a whole number written exactly, got 9007199254740994.0")},
      {"fraction_refused", n, text("2.5"), says("n: expected a whole number written exactly, got '2.5'")},
      {"twenty_nines_overflow", n, text("99999999999999999999"),
       says("n: expected a whole number written exactly, got '99999999999999999999'")},
      {"one_past_int64", n, text("9223372036854775808"),
       says("n: expected a whole number written exactly, got '9223372036854775808'")},
      {"huge_json_number", n, raw_json("123456789012345678901234567890"),
       says("n: expected a whole number written exactly, got 1.2345678901234568e+29")},
      {"not_a_number", n, text("abc"), says("n: 'abc' is not a number")},
      {"blank_inside_is_not_a_number", n, text("1 000"), says("n: '1 000' is not a number")},
      {"infinity", n, text("inf"), says("n: 'inf' is not a finite number")},
      {"float_nan", n, f64(std::nan("")), says("n: nan is not a finite number")},
      {"json_true", n, raw_json("true"), says("n: expected a whole number, got True")},
      {"json_false", n, raw_json("false"), says("n: expected a whole number, got False")},
      {"json_null", n, raw_json("null"), says("n: None is not a number")},
      {"json_list", n, raw_json("[1]"), says("n: [1] is not a number")},
  };
  run(cases);
}

TEST_F(CoerceTest, IntegerBoundsShowTheValueToSixDigits) {
  // The number is what the value is compared with; the text is what the message prints.
  const CoerceLimit one{1.0, "1"};
  const CoerceLimit fifty{50.0, "50"};
  const CoerceLimit two_and_a_half{2.5, "2.5"};
  // Bounds are inclusive: 1 passes a minimum of 1 and 50 a maximum of 50. A refused value is shown
  // with six significant digits, so 1234567 appears as 1.23457e+06. A fractional bound is compared
  // as it stands, so 3 is over 2.5. Text that is no number is refused as such before a bound is
  // looked at.
  const Case cases[] = {
      {"below_min", with_bounds(spec("n", "integer"), one, {}), i64(0), says("n: must be at least 1, got 0")},
      {"equal_to_min", with_bounds(spec("n", "integer"), one, {}), i64(1), int_of(1)},
      {"above_max_scientific", with_bounds(spec("n", "integer"), {}, fifty), text("1234567"),
       says("n: must be at most 50, got 1.23457e+06")},
      {"equal_to_max", with_bounds(spec("n", "integer"), one, fifty), text("50"), int_of(50)},
      {"fractional_bound", with_bounds(spec("n", "integer"), {}, two_and_a_half), i64(3), says("n: must be at most 2.5, got 3")},
      {"negative_below_min", with_bounds(spec("n", "integer"), one, fifty), text("\u22124"), says("n: must be at least 1, got -4")},
      {"number_fault_before_bounds", with_bounds(spec("n", "integer"), one, {}), text("x"), says("n: 'x' is not a number")},
  };
  run(cases);
}

TEST_F(CoerceTest, BooleanTakesSixWordsInAnyCase) {
  const InputSpec g = spec("g", "boolean");
  // Words are trimmed and compared without case. The integer 1 counts as true, but 2 is refused,
  // and so is the float 1.0 despite its equal value. Near misses such as "y" and "on" are not
  // accepted, and the message repeats the value as it was given.
  const Case cases[] = {
      {"yes_with_blanks", g, text("  YES "), bool_of(true)},
      {"true_capitalised", g, text("True"), bool_of(true)},
      {"zero_text", g, text("0"), bool_of(false)},
      {"no", g, text("no"), bool_of(false)},
      {"int_one", g, i64(1), bool_of(true)},
      {"json_false", g, raw_json("false"), bool_of(false)},
      {"float_one_refused", g, f64(1.0), says("g: expected true or false, got 1.0")},
      {"int_two_refused", g, i64(2), says("g: expected true or false, got 2")},
      {"y_refused", g, text("y"), says("g: expected true or false, got 'y'")},
      {"on_refused", g, text("on"), says("g: expected true or false, got 'on'")},
      {"null_refused", g, raw_json("null"), says("g: expected true or false, got None")},
  };
  run(cases);
}

}  // namespace
}  // namespace coerce_input_test
}  // namespace qv::coerce::test
