// The number texts of doubles at the places where their layout changes: the switches between
// positional and scientific form, carries, ties, signed zeros, the ends of the double range and very
// large digit counts.
#include "num/float_text.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace qv::num {
namespace float_text_test {
namespace {

// Each test walks a local table of rows, hands the row's double to one or more formatters and
// compares the whole returned text with a literal. Python's repr and "g" layouts, the shown form
// and the JSON form each have their own tables, and a last table runs repr and JSON side by side
// for both signs. The shown form is also compared with num_format_sig wherever the two must agree.
// The tests share nothing but the constants below, so they can run in any order.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
// This is 2^-1074, the smallest positive double. numeric_limits::min() would give 2^-1022, the
// smallest normal one, and miss the whole subnormal range.
constexpr double kTrueMin = std::numeric_limits<double>::denorm_min();

// Rows for formatters that take only a double, used by both the repr and the JSON table. The text
// is a C string, so the comparison is by content only as long as the formatter returns a string
// type and not a pointer.
struct ReprCase {
  const char* name;
  double x;
  const char* text;
};

// The digits are the fewest that read back as the same double: 0.1 needs one, 0.1 + 0.2 needs
// seventeen. The layout is positional from 1e-4 up to but not including 1e16, and a whole number
// there keeps ".0". Outside that range it is scientific, with a signed exponent of at least two
// digits, as in "1e-05".
TEST(NumFloatTextTest, ReprMatchesPython) {
  // The sign of a NaN is dropped, while infinity and zero keep theirs. Rows stand in pairs on both
  // sides of a switch: 9999999999999998.0 is still positional and 1e16 is not; 0.0001 is
  // positional and 0.9999999999999999e-4 is not.
  const ReprCase cases[] = {
      {"nan", kNaN, "nan"},
      {"negative_nan", -kNaN, "nan"},
      {"inf", kInf, "inf"},
      {"negative_inf", -kInf, "-inf"},
      {"zero", 0.0, "0.0"},
      {"negative_zero", -0.0, "-0.0"},
      {"one", 1.0, "1.0"},
      {"tenth", 0.1, "0.1"},
      {"third", 1.0 / 3.0, "0.3333333333333333"},
      {"sum_not_exact", 0.1 + 0.2, "0.30000000000000004"},
      {"negative_fraction", -1234.5, "-1234.5"},
      {"trailing_integer_zeros", 100.0, "100.0"},
      {"largest_positional", 9999999999999998.0, "9999999999999998.0"},
      {"fraction_at_top_of_positional", 1000000000000000.2, "1000000000000000.2"},
      {"first_scientific_above", 1e16, "1e+16"},
      {"power_of_two_above_1e16", 0x1.8p+53, "1.3510798882111488e+16"},
      {"smallest_positional", 0.0001, "0.0001"},
      {"first_scientific_below", 0.00001, "1e-05"},
      {"just_below_1e-4", 0.9999999999999999e-4, "9.999999999999999e-05"},
      {"power_of_two_small", 0x1p-14, "6.103515625e-05"},
      {"power_of_two_two_digit_exponent", 0x1p-44, "5.684341886080802e-14"},
      {"large_power_of_two", 0x1p+63, "9.223372036854776e+18"},
      {"ten_to_22", 1e22, "1e+22"},
      {"ten_to_23", 1e23, "1e+23"},
      {"three_digit_exponent", -2.5e300, "-2.5e+300"},
      {"largest", kMax, "1.7976931348623157e+308"},
      {"top_binade_boundary", 0x1p+1023, "8.98846567431158e+307"},
      {"smallest_normal", 0x1p-1022, "2.2250738585072014e-308"},
      {"largest_subnormal", 0x0.fffffffffffffp-1022, "2.225073858507201e-308"},
      {"smallest_subnormal", kTrueMin, "5e-324"},
  };
  // EXPECT lets the loop go on after a bad row, so one run reports every wrong text. The row name
  // in the message is needed because all rows fail at the same source line.
  for (const auto& c : cases) {
    EXPECT_EQ(num_float_repr(c.x), c.text) << c.name;
  }
}

// Rows for the formatters that take a digit count, num_format_sig and num_format_shown.
struct SigCase {
  const char* name;
  // Count of significant digits, not of decimal places. It is unsigned so that rows can pass 0 and
  // UINT_MAX, which lie outside the range the formatter works with.
  unsigned n;
  double x;
  const char* text;
};

// The value is rounded to n significant digits first, and the exponent of the rounded value then
// picks the layout: positional from -4 up to n - 1, scientific otherwise. Thus 9.9996 at 4 digits
// becomes 10.00 and prints "10", while 99999.5 at 5 digits carries to exponent 5, which is no
// longer below 5, and prints "1e+05". Trailing zeros of the fraction are removed, those of a whole
// number are kept.
TEST(NumFloatTextTest, FormatSigMatchesPythonG) {
  // Ties are judged on the exact binary value. 0.125 and 0.375 are stored exactly, so at 2 digits
  // they are true ties and go to the even digit, "0.12" and "0.38". 0.15 is stored slightly below
  // its decimal and so gives "0.1" at one digit. Past 17 digits the stored value's own digits
  // appear, as in the 20-digit text of 0.1.
  const SigCase cases[] = {
      {"nan", 6, kNaN, "nan"},
      {"negative_nan", 6, -kNaN, "nan"},
      {"inf", 6, kInf, "inf"},
      {"negative_inf", 3, -kInf, "-inf"},
      {"zero", 3, 0.0, "0"},
      {"negative_zero", 3, -0.0, "-0"},
      {"negative_zero_one_digit", 1, -0.0, "-0"},
      {"one", 3, 1.0, "1"},
      {"trailing_zeros_removed", 6, 2.5, "2.5"},
      {"integral_zeros_kept", 3, 100.0, "100"},
      {"rounds_to_integer", 4, 1234.5678, "1235"},
      {"carry_raises_exponent", 4, 9.9996, "10"},
      {"exponent_reaches_precision", 3, 1000.0, "1e+03"},
      {"scientific_above", 3, 123456.0, "1.23e+05"},
      {"largest_positional_six", 6, 999999.0, "999999"},
      {"first_scientific_six", 6, 1000000.0, "1e+06"},
      {"smallest_positional", 3, 0.0001, "0.0001"},
      {"positional_small", 3, 0.000123456, "0.000123"},
      {"negative_small_rounded_down", 4, -0.00012345, "-0.0001234"},
      {"first_scientific_below", 3, 1e-5, "1e-05"},
      {"first_scientific_below_six", 6, 0.00001, "1e-05"},
      {"carry_into_positional", 3, 0.00009999, "0.0001"},
      {"tie_to_even_down", 2, 0.125, "0.12"},
      {"tie_to_even_up", 2, 0.375, "0.38"},
      {"tie_one_digit_up", 1, 1.5, "2"},
      {"tie_one_digit_down", 1, 2.5, "2"},
      {"tie_negative", 1, -1.5, "-2"},
      {"tie_integer_even", 6, 123456.5, "123456"},
      {"tie_carry_to_scientific", 5, 99999.5, "1e+05"},
      {"tie_in_scientific", 6, 1234565.0, "1.23456e+06"},
      {"carry_one_digit", 1, 9.5, "1e+01"},
      {"not_a_tie_below_half", 1, 0.15, "0.1"},
      {"seventeen_digits", 17, 0.1, "0.10000000000000001"},
      {"beyond_seventeen_digits", 20, 0.1, "0.10000000000000000555"},
      {"integer_just_fits", 17, 1e16, "10000000000000000"},
      {"exponent_equals_precision", 16, 1e16, "1e+16"},
      {"largest", 17, kMax, "1.7976931348623157e+308"},
      {"largest_rounded", 3, kMax, "1.8e+308"},
      {"smallest_subnormal", 1, kTrueMin, "5e-324"},
      {"smallest_subnormal_three", 3, kTrueMin, "4.94e-324"},
      {"bad_case_38210", 12, 38210.0, "38210"},
      // Outside 1..65536: 0 is taken as 1 (as Python does for "g"), larger counts as 65536.
      {"zero_digits_as_one", 0, 1234.0, "1e+03"},
      {"zero_digits_as_one_small", 0, 0.15, "0.1"},
      {"above_range_exact", 70000, 0.1, "0.1000000000000000055511151231257827021181583404541015625"},
      {"largest_unsigned", UINT_MAX, 1e23, "99999999999999991611392"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num_format_sig(c.n, c.x), c.text) << c.name;
  }
}

// With 65536 digits every double is written exactly: no rounding, and never the scientific form
// above 1 since no exponent reaches the precision.
TEST(NumFloatTextTest, FormatSigAtMostDigitsIsExact) {
  // All 309 digits of the largest double. Its exponent, 308, is far below the precision of 65536,
  // so the text is positional and, being whole, has no point.
  const std::string largest =
      "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
      "04589535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551"
      "33942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";
  // 2^-1074 equals 5^1074 / 10^1074, so its exact decimal ends after 751 significant digits. The
  // exponent -324 is below -4, which keeps it scientific however many digits are asked for.
  const std::string smallest_subnormal =
      "4.940656458412465441765687928682213723650598026143247644255856825006755072702087518652998363616359923797"
      "96564695445717730926656710355939796398774796010781878126300713190311404527845817167848982103688718636056"
      "99873072305000638740915356498438731247339727316961514003171538539807412623856559117102665855668676818703"
      "95603106249319452715914924553293054565444011274801297099995419319894090804165633245247571478690147267801"
      "59355238611550134803526493472019379026810710749170333222684475333572083243193609238289345836806010601150"
      "61698097530783422773183292479049825247307763759272478746560847782037344696995336470179726777175851256605"
      "51199131504891101451037862738167250955837389733598993664809941164205702637090279242767544565229087538682"
      "506419718265533447265625e-324";
  // Two rows borrow their text through c_str(), so the strings above must stay alive and unchanged
  // until the loop is done. The 1e23 row shows the double really stored, 99999999999999991611392,
  // for which repr finds the shorter "1e+23".
  const SigCase cases[] = {
      {"tenth", 65536, 0.1, "0.1000000000000000055511151231257827021181583404541015625"},
      {"third", 65536, 1.0 / 3.0, "0.333333333333333314829616256247390992939472198486328125"},
      {"ten_to_23", 65536, 1e23, "99999999999999991611392"},
      {"power_of_two", 65536, -0x1p+70, "-1180591620717411303424"},
      {"ten_to_minus_5", 65536, 1e-5, "1.0000000000000000818030539140313095458623138256371021270751953125e-05"},
      {"largest", 65536, kMax, largest.c_str()},
      {"smallest_subnormal", 65536, kTrueMin, smallest_subnormal.c_str()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num_format_sig(c.n, c.x), c.text) << c.name;
  }
}

// A reader is shown a subnormal by its shortest decimal, rounded to the digits shown elsewhere; every
// normal float (and zero, and the non-finite ones) exactly as num_format_sig writes it.
TEST(NumFloatTextTest, FormatShownWritesSubnormalsByTheirShortestDecimal) {
  // Subnormals are rounded twice: to the shortest decimal, then from that decimal to n digits.
  // 1e-320 is stored as 2024 times 2^-1074, about 9.99989e-321, which is what rounding the binary
  // value to 6 digits would show; the shortest decimal gives back "1e-320". Ties are therefore
  // judged on the decimal digits: 1.2345e-310 at 4 digits goes to the even 1.234, and 1.2355e-310
  // to 1.236.
  const SigCase cases[] = {
      {"typed_1e-320", 6, 1e-320, "1e-320"},
      {"typed_4e-320", 6, 4e-320, "4e-320"},
      {"smallest_subnormal", 6, kTrueMin, "5e-324"},
      {"negative_subnormal", 6, -3e-320, "-3e-320"},
      {"many_digits_rounded", 6, 1.2345678901e-310, "1.23457e-310"},
      {"rounded_up_with_carry", 4, 9.99996e-310, "1e-309"},
      {"tie_to_even_down", 4, 1.2345e-310, "1.234e-310"},
      {"tie_to_even_up", 4, 1.2355e-310, "1.236e-310"},
      {"seventeen_digits", 17, 1.2345678901e-310, "1.2345678901e-310"},
      {"largest_subnormal", 6, 0x0.fffffffffffffp-1022, "2.22507e-308"},
      {"smallest_normal", 6, 0x1p-1022, "2.22507e-308"},
      {"normal_keeps_its_digits", 6, 1e-300, "1e-300"},
      {"normal_rounded", 6, 1.0 / 3.0, "0.333333"},
      {"zero", 6, 0.0, "0"},
      {"negative_zero", 6, -0.0, "-0"},
      {"infinity", 6, kInf, "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num_format_shown(c.n, c.x), c.text) << c.name;
    // Zero needs its own test because it is also below 2^-1022 in size. Writing the first part as
    // a negated "less than" would let a NaN row in as well, for which a plain ">=" is false.
    if (!(std::fabs(c.x) < 0x1p-1022) || c.x == 0.0) {
      // Ties the two functions to each other and not just to the table. The largest subnormal and
      // the smallest normal both read "2.22507e-308" at 6 digits, but only the normal one is bound
      // by this check.
      EXPECT_EQ(num_format_shown(c.n, c.x), num_format_sig(c.n, c.x)) << c.name;
    }
  }
}

// The JSON layout differs from repr in three ways: it stays positional down to 1e-5 instead of
// 1e-4, it does not pad the exponent ("1e-6", not "1e-06"), and it writes negative zero as "0.0".
// The upper switch at 1e16, the plus sign of a positive exponent and the ".0" of whole numbers are
// the same.
TEST(NumFloatTextTest, JsonFloatText) {
  const ReprCase cases[] = {
      {"zero", 0.0, "0.0"},
      {"negative_zero_made_positive", -0.0, "0.0"},
      {"one", 1.0, "1.0"},
      {"integral", 250.0, "250.0"},
      {"fraction", 2.5, "2.5"},
      {"negative", -123.456, "-123.456"},
      {"largest_positional", 1e15, "1000000000000000.0"},
      {"fraction_at_top_of_positional", 1000000000000000.2, "1000000000000000.2"},
      {"first_scientific_above", 1e16, "1e+16"},
      {"three_digit_exponent", -2.5e300, "-2.5e+300"},
      {"positional_small", 0.001, "0.001"},
      {"smallest_positional", 0.00001, "0.00001"},
      {"positional_small_many_digits", 1.2345e-5, "0.000012345"},
      {"first_scientific_below", 0.000001, "1e-6"},
      {"scientific_with_fraction", 1.5e-7, "1.5e-7"},
      {"largest", kMax, "1.7976931348623157e+308"},
      {"smallest_subnormal", kTrueMin, "5e-324"},
      {"third", 1.0 / 3.0, "0.3333333333333333"},
      // Output writes null for these; the text is only what a careless caller would get.
      {"nan", kNaN, "nan"},
      {"inf", -kInf, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num_json_float_text(c.x), c.text) << c.name;
  }
}


// Both texts are those of the positive value; the test itself puts "-" before them for the negated
// one. Zero cannot be a row, since repr keeps the sign of -0.0 and JSON drops it.
struct BothTextsCase {
  const char* name;
  double x;
  const char* repr;
  const char* json;
};

// The texts of values around the edges of the short-decimal path that the shortest digits take (a
// whole number below 2^51 over at most 17 places) and of the layouts' switches, for both signs:
// the path's digits, the general conversion's beside them, and the trailing zeros of whole numbers.
TEST(NumFloatTextTest, ShortestTextsAtTheShortDecimalEdges) {
  // 2^51 is 2251799813685248, so three rows stand just below, at and just above it.
  // 19.99999999999998 is 1999999999999998 over 10^14 and still fits the path, while
  // 0.30000000000000004 has a whole number too large for it. 1.2e-16 is 12 over 10^17, the last
  // allowed place; 1.2e-18 would need 19 places. The literal 9007199254740993.0 is a tie that
  // already reads as 2^53, hence the different text.
  const BothTextsCase cases[] = {
      {"tenth", 0.1, "0.1", "0.1"},
      {"hundred", 100.0, "100.0", "100.0"},
      {"whole_with_trailing_zeros", 1200.0, "1200.0", "1200.0"},
      {"fifteen_digits", 1.23456789012345, "1.23456789012345", "1.23456789012345"},
      {"sixteen_digits_fourteen_places", 19.99999999999998, "19.99999999999998", "19.99999999999998"},
      {"fraction_of_a_large_whole", 123456789012345.6, "123456789012345.6", "123456789012345.6"},
      {"below_two_to_51", 2251799813685247.0, "2251799813685247.0", "2251799813685247.0"},
      {"two_to_51", 2251799813685248.0, "2251799813685248.0", "2251799813685248.0"},
      {"above_two_to_51", 2251799813685249.0, "2251799813685249.0", "2251799813685249.0"},
      {"two_to_53_read_from_its_successor", 9007199254740993.0, "9007199254740992.0", "9007199254740992.0"},
      {"ten_to_15", 1e15, "1000000000000000.0", "1000000000000000.0"},
      {"ten_to_16", 1e16, "1e+16", "1e+16"},
      {"ten_to_22", 1e22, "1e+22", "1e+22"},
      {"seventeen_digits", 0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {"seventeen_places", 1.2e-16, "1.2e-16", "1.2e-16"},
      {"beyond_seventeen_places", 1.2e-18, "1.2e-18", "1.2e-18"},
      {"json_positional_repr_scientific", 1.5e-5, "1.5e-05", "0.000015"},
      {"ten_to_minus_5", 1e-5, "1e-05", "0.00001"},
      {"both_scientific", 1.5e-6, "1.5e-06", "1.5e-6"},
      {"ten_to_minus_4", 0.0001, "0.0001", "0.0001"},
      {"power_of_two_small", 0x1p-20, "9.5367431640625e-07", "9.5367431640625e-7"},
      {"smallest_subnormal", kTrueMin, "5e-324", "5e-324"},
      {"largest", kMax, "1.7976931348623157e+308", "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    // Multiplying by 1.0 or -1.0 is exact, so only the sign changes and the digits must be the
    // same for both passes.
    for (const double sign : {1.0, -1.0}) {
      const std::string minus = sign < 0 ? "-" : "";
      EXPECT_EQ(num_float_repr(sign * c.x), minus + c.repr) << c.name;
      EXPECT_EQ(num_json_float_text(sign * c.x), minus + c.json) << c.name;
      // The characters form must agree with the string form for every row. Its result is a
      // temporary that lives until the comparison is over, so the view is used inside the same
      // expression and not stored.
      EXPECT_EQ(num_json_float_chars(sign * c.x).view(), minus + c.json) << c.name;
    }
  }
  // Checked apart from the loop, which would expect a "-" here.
  EXPECT_EQ(num_json_float_chars(-0.0).view(), "0.0");
}

}  // namespace
}  // namespace float_text_test
}  // namespace qv::num
