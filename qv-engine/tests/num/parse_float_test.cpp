// Python float literals: white space, signs, the words, the "_" rule, the syntax, correct rounding
// at the hard places and the ends of the range.
#include "num/parse_float.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace qv::num {
namespace parse_float_test {
namespace {

// Strings go through coerce_parse_float, which returns an empty optional for text that is not a
// literal and a double otherwise. Results are compared by their bits, so the sign of a zero and
// the exact form of a NaN count too. A number too large or too small is not a refusal: it yields
// an infinity or a zero with the literal's sign. NaN spellings have a test of their own because
// they all lead to one bit pattern.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Half the smallest subnormal, written out exactly: a tie between 0 and 5e-324.
const std::string kHalfTrueMin =
    "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898"
    "28234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849"
    "93653615250031937045767824921936562366986365848075700158576926990370631192827955855133292783433840935197"
    "80155312465972635795746227664652728272200563740064854999770965994704540208281662262378573934507363390079"
    "67761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530"
    "84904876539171138659164623952491262365388187963623937328042389101867234849766823508986338858792562830275"
    "59956575244555072551893136908362547791869486679949683240497058210285131854513962138377228261454376934125"
    "32098591327667236328125";

// The text is an owning string because some rows are built by concatenation and one holds a NUL
// byte, which a C string would cut off.
struct ParseCase {
  std::string name;
  std::string text;
  // Empty means that the text must be refused. Infinity and zero are ordinary results here.
  std::optional<double> value;
};

// Range is decided by the whole literal, not by its exponent alone. 10000e305 is 1e309 and
// overflows, while 0.0001e312 is 1e308 and fits; likewise 400 zeros after the point followed by
// 1e400 make 0.1. An exponent too long for any integer type must still give infinity or zero, and
// a zero mantissa stays zero whatever the exponent.
TEST(NumParseFloatTest, ReadsPythonFloatLiterals) {
  // The literal "\x1c" "1\x1f" is split because a hex escape would otherwise take the following
  // digit into itself. Rows with \x bytes hold malformed UTF-8, which must not pass as white
  // space. In the rounding rows 9007199254740993 lies halfway between 2^53 and 2^53 + 2 and goes
  // to the even 2^53, while a single 1 in the 27th decimal place tips it up, so late digits must
  // not be dropped.
  const ParseCase cases[] = {
      // Plain literals.
      {"integer", "42", 42.0},
      {"fraction", "0.1", 0.1},
      {"leading_point", ".5", 0.5},
      {"trailing_point", "5.", 5.0},
      {"trailing_point_exponent", "1.e5", 1e5},
      {"upper_exponent", "1E-3", 0.001},
      {"signed_exponent", "-.5e-1", -0.05},
      {"leading_zeros", "00012", 12.0},
      {"plus_sign", "+.5", 0.5},
      {"negative_zero", "-0", -0.0},
      // White space: ASCII and the other Unicode White_Space characters, at both ends only.
      {"ascii_space", " \t\n\v\f\r1.5 \r\n", 1.5},
      {"spaced_word", " -inf ", -kInf},
      {"no_break_and_ideographic", "\u00a0 1.5\u3000", 1.5},
      {"next_line_and_paragraph", "\u00851\u2029", 1.0},
      {"ogham_and_math_space", "\u1680-2\u205f", -2.0},
      {"en_quad_to_hair_space", "\u2000\u200a7\u2028\u202f", 7.0},
      {"only_space", " \u3000 ", std::nullopt},
      {"space_inside", "1 2", std::nullopt},
      {"space_after_sign", "- 1", std::nullopt},
      {"information_separator", "\x1c" "1\x1f", std::nullopt},
      {"zero_width_space", "\u200b1", std::nullopt},
      {"mongolian_vowel_separator", "1\u180e", std::nullopt},
      {"overlong_space", "\xc0\xa0" "1", std::nullopt},
      {"truncated_no_break_space", "1\xc2", std::nullopt},
      {"stray_continuation", "1\xa0", std::nullopt},
      // Signs and words.
      {"empty", "", std::nullopt},
      {"sign_only", "+", std::nullopt},
      {"minus_only", "-", std::nullopt},
      {"two_signs", "+-1", std::nullopt},
      {"double_minus", "--1", std::nullopt},
      {"inf", "inf", kInf},
      {"infinity_upper", "INFINITY", kInf},
      {"infinity_mixed_negative", "-Infinity", -kInf},
      {"inf_plus_mixed", "+iNf", kInf},
      {"infinit", "infinit", std::nullopt},
      {"word_with_underscore", "in_f", std::nullopt},
      {"word_then_digit", "inf1", std::nullopt},
      {"nan_with_payload", "nan(1)", std::nullopt},
      // Underscores stand only between two digits.
      {"grouped", "1_000.5", 1000.5},
      {"grouped_twice", "1_000_000", 1e6},
      {"grouped_fraction", ".5_5", 0.55},
      {"grouped_exponent", "1e1_0", 1e10},
      {"doubled", "1__000", std::nullopt},
      {"leading", "_1", std::nullopt},
      {"after_sign", "-_1", std::nullopt},
      {"trailing", "1_", std::nullopt},
      {"before_exponent", "1_e5", std::nullopt},
      {"after_exponent_mark", "1e_5", std::nullopt},
      {"after_point", "1._5", std::nullopt},
      {"before_point", "1_.5", std::nullopt},
      // Syntax.
      {"point_only", ".", std::nullopt},
      {"exponent_only", "e5", std::nullopt},
      {"point_exponent", ".e5", std::nullopt},
      {"exponent_without_digits", "1e", std::nullopt},
      {"exponent_sign_only", "1e+", std::nullopt},
      {"hex", "0x1p3", std::nullopt},
      {"suffix", "1.5f", std::nullopt},
      {"two_points", "1.2.3", std::nullopt},
      {"fractional_exponent", "1e5.5", std::nullopt},
      {"comma", "1,5", std::nullopt},
      {"embedded_nul", std::string("1\0", 2), std::nullopt},
      {"arabic_indic_digit", "\u0661", std::nullopt},  // Python reads it as 1; we take ASCII digits only
      // Correct rounding.
      {"below_smallest_normal", "2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"smallest_normal", "2.2250738585072012e-308", 0x1p-1022},
      {"tie_to_even_down", "9007199254740993", 0x1p+53},
      {"tie_to_even_up", "9007199254740995", 0x1.0000000000002p+53},
      {"just_above_tie", "9007199254740993.000000000000000000000000001", 0x1.0000000000001p+53},
      {"half_smallest_subnormal_tie", kHalfTrueMin + "e-324", 0.0},
      {"just_above_half_smallest_subnormal", kHalfTrueMin + "1e-324", 0x1p-1074},
      {"rounds_up_to_smallest_subnormal", "2.5e-324", 0x1p-1074},
      {"rounds_down_to_zero", "2.4e-324", 0.0},
      {"long_fraction", "0." + std::string(400, '0') + "1e400", 0.1},
      {"long_integer", "1" + std::string(400, '0') + "e-400", 1.0},
      // The ends of the range.
      {"largest_rounded_down", "1.7976931348623158e308", 0x1.fffffffffffffp+1023},
      {"past_largest", "1.7976931348623159e308", kInf},
      {"overflow", "1e400", kInf},
      {"overflow_negative", "-1e400", -kInf},
      {"overflow_by_digits", "10000e305", kInf},
      {"in_range_by_point", "0.0001e312", 1e308},
      {"huge_exponent", "1e99999999999999999999", kInf},
      {"underflow", "1e-400", 0.0},
      {"underflow_negative", "-1e-400", -0.0},
      {"underflow_by_digits", "10000e-330", 0.0},
      {"underflow_by_point", "0.000001e-318", 0.0},
      {"tiny_exponent", "1e-99999999999999999999", 0.0},
      {"zero_huge_exponent", "0e99999999999999999999", 0.0},
  };
  for (const auto& c : cases) {
    const std::optional<double> got = coerce_parse_float(c.text);
    // Must be an ASSERT: the lines below read c.value whenever got holds a number, which is valid
    // only if both agree on having one. A mismatch ends the whole test, so later rows are not run.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.name;
    if (got) {
      // Plain == would take -0.0 for 0.0 and let a lost sign pass in rows such as "-0" and
      // "-1e-400".
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*c.value)) << c.name;
    }
  }
}

// Every spelling of nan gives the same positive quiet NaN: the sign of "-nan" is not kept.
TEST(NumParseFloatTest, NanIsPositiveQuiet) {
  // The spellings mix signs, letter case and a trailing no-break space, so the word goes through
  // the same trimming and sign handling as numbers.
  const char* const texts[] = {"nan", "-nan", "+NaN", " NAN\u00a0"};
  for (const char* text : texts) {
    const std::optional<double> got = coerce_parse_float(text);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(got.has_value()) << text;
    // A NaN is unequal even to itself, so only the bit pattern can be compared.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()))
        << text;
    // Reports a kept sign by name, where the bit comparison would show only two large integers.
    EXPECT_FALSE(std::signbit(*got)) << text;
  }
}

}  // namespace
}  // namespace parse_float_test
}  // namespace qv::num
