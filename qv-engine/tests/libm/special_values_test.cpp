// Special values as C99 Annex F gives them (signed zeros, infinities, NaN, pow's and atan2's cases),
// the exceptions libm_call reports for them, and a few results known exactly.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "libm/libm.hpp"
#include "libm_test_support.hpp"

namespace qv::libm {
namespace special_values_test {
namespace {

using testing::show;

// Checks a table of function calls whose results are fixed to the last bit. Each row holds one
// function pointer, its arguments, the expected double and the expected flags, and the first test
// sends every row through libm_call and then through the plain function. Values are compared as
// 64-bit patterns, so an expected value must have the right zero sign and the right last digit.
// The second test stands apart from the table: it feeds a specially marked NaN to plain functions
// and looks for the same bits in the result.
constexpr double inf = std::numeric_limits<double>::infinity();
// The comparison is by bits, so a NaN with another sign or payload fails a row that expects this
// one.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();  // also what every invalid case gives
// The double nearest to pi, which lies about 1.22e-16 below the real number. That gap is why the
// sin(pi) row expects 1.2246467991473532e-16 and not zero.
constexpr double pi = 3.141592653589793;
constexpr double max_double = std::numeric_limits<double>::max();
// The smallest positive double, 2^-1074. Exactly half of it, 2^-1075, is a tie that rounds to the
// even neighbour, zero, while e^-745.1 is about 0.52 of it and so rounds up to it.
constexpr double min_subnormal = 0x1p-1074;

// The default for f1 and f2. A row that leaves its flags out still asserts something: that none of
// the three exceptions is reported.
constexpr LibmFlags none{};
constexpr LibmFlags invalid{.invalid = true};
// For results that are finite in exact arithmetic but too large for a double: tgamma(1e-309) is
// about 1e309, above the maximum of about 1.8e308. An infinity that comes from an infinite
// argument, as in exp(inf), carries no flag.
constexpr LibmFlags overflow{.overflow = true};
// For an exact infinity reached from finite arguments, such as log(0) or atanh(1). This is what
// separates tgamma(0) from tgamma(1e-309), although both give inf.
constexpr LibmFlags pole{.divide_by_zero = true};

// One row of the table. Exactly one of the two function pointers is set, and the test chooses the
// call by whether unary is null, so a row with neither would call through a null pointer. f1 and
// f2 fill the members by position, so reordering them means changing both helpers.
struct Case {
  const char* name;
  double (*unary)(double) = nullptr;
  double (*binary)(double, double) = nullptr;
  // The first argument as the function takes it. For atan2 that is the ordinate: atan2(1, -inf)
  // stores 1 here and -inf in y.
  double x = 0;
  // Stays 0 in a one-argument row, where it is not read.
  double y = 0;
  // Compared bit for bit, so 0.0 and -0.0 are different expectations, and a decimal constant must
  // read as the very double the function returns.
  double expected = 0;
  LibmFlags flags;
};

// Builds a one-argument row. The null binary pointer and the zero y are placeholders that keep the
// later members in their positions.
constexpr Case f1(const char* name, double (*function)(double), double x, double expected, LibmFlags flags = none) {
  return {name, function, nullptr, x, 0, expected, flags};
}
constexpr Case f2(const char* name, double (*function)(double, double), double x, double y, double expected,
                  LibmFlags flags = none) {
  // The null in the unary position is what sends the test down its two-argument branch.
  return {name, nullptr, function, x, y, expected, flags};
}

// Rows are independent, so their order matters only to the reader. Negative zeros must be written
// -0.0, since an integer -0 has no sign to keep. Some arguments are picked to defeat shortcuts:
// 0.49999999999999994 + 0.5 rounds to 1.0, so a round made of adding a half and taking the floor
// would give 1 where 0 is expected; and 1e300, like every double of at least 2^53, is an even
// integer, so pow(-1, 1e300) is 1.
constexpr Case cases[] = {
    // Exponentials: exact points, the limits, overflow (underflow to zero is not an error).
    f1("exp(0)", libm_exp, 0.0, 1.0),
    f1("exp(-0)", libm_exp, -0.0, 1.0),
    f1("exp(-inf)", libm_exp, -inf, 0.0),
    f1("exp(inf)", libm_exp, inf, inf),
    f1("exp(710) overflows", libm_exp, 710.0, inf, overflow),
    f1("exp(-746) underflows to +0", libm_exp, -746.0, 0.0),
    f1("exp(-745.1) is the smallest subnormal", libm_exp, -745.1, min_subnormal),
    f1("exp(1)", libm_exp, 1.0, 2.718281828459045),
    f1("expm1(-0)", libm_expm1, -0.0, -0.0),
    f1("expm1(-inf)", libm_expm1, -inf, -1.0),
    f1("expm1(1e-300) keeps every bit", libm_expm1, 1e-300, 1e-300),
    f1("exp2(-1074)", libm_exp2, -1074.0, min_subnormal),
    f1("exp2(-1075) ties to even zero", libm_exp2, -1075.0, 0.0),
    f1("exp2(1024) overflows", libm_exp2, 1024.0, inf, overflow),
    f1("exp2(0.5)", libm_exp2, 0.5, 1.4142135623730951),

    // Logarithms: poles at zero of either sign, NaN below.
    f1("log(1)", libm_log, 1.0, 0.0),
    f1("log(0)", libm_log, 0.0, -inf, pole),
    f1("log(-0)", libm_log, -0.0, -inf, pole),
    f1("log(-1)", libm_log, -1.0, nan, invalid),
    f1("log(-inf)", libm_log, -inf, nan, invalid),
    f1("log(inf)", libm_log, inf, inf),
    f1("log(2)", libm_log, 2.0, 0.6931471805599453),
    f1("log(10)", libm_log, 10.0, 2.302585092994046),
    f1("log2(8)", libm_log2, 8.0, 3.0),
    f1("log2 of the smallest subnormal", libm_log2, min_subnormal, -1074.0),
    f1("log1p(-1)", libm_log1p, -1.0, -inf, pole),
    f1("log1p(-0)", libm_log1p, -0.0, -0.0),
    f1("log1p(-2)", libm_log1p, -2.0, nan, invalid),

    // Circular functions and their inverses.
    f1("sin(-0)", libm_sin, -0.0, -0.0),
    f1("sin(inf)", libm_sin, inf, nan, invalid),
    f1("sin(1e22), exact argument reduction", libm_sin, 1e22, -0.8522008497671888),
    f1("sin(pi)", libm_sin, pi, 1.2246467991473532e-16),
    f1("cos(0)", libm_cos, 0.0, 1.0),
    f1("cos(-inf)", libm_cos, -inf, nan, invalid),
    f1("tan(-0)", libm_tan, -0.0, -0.0),
    f1("tan(inf)", libm_tan, inf, nan, invalid),
    f1("asin(-0)", libm_asin, -0.0, -0.0),
    f1("asin(1.0000000000000002)", libm_asin, 1.0000000000000002, nan, invalid),
    f1("acos(1)", libm_acos, 1.0, 0.0),
    f1("acos(-1)", libm_acos, -1.0, pi),
    f1("acos(2)", libm_acos, 2.0, nan, invalid),
    f1("atan(-0)", libm_atan, -0.0, -0.0),
    f1("atan(1)", libm_atan, 1.0, 0.7853981633974483),
    f1("atan(-inf)", libm_atan, -inf, -1.5707963267948966),

    // atan2(y, x): the quadrant follows the signs, zeros included.
    f2("atan2(+0, +0)", libm_atan2, 0.0, 0.0, 0.0),
    f2("atan2(-0, +0)", libm_atan2, -0.0, 0.0, -0.0),
    f2("atan2(+0, -0)", libm_atan2, 0.0, -0.0, pi),
    f2("atan2(-0, -0)", libm_atan2, -0.0, -0.0, -pi),
    f2("atan2(+0, -1)", libm_atan2, 0.0, -1.0, pi),
    f2("atan2(-0, -1)", libm_atan2, -0.0, -1.0, -pi),
    f2("atan2(-0, 1)", libm_atan2, -0.0, 1.0, -0.0),
    f2("atan2(1, -0)", libm_atan2, 1.0, -0.0, 1.5707963267948966),
    f2("atan2(-1, +0)", libm_atan2, -1.0, 0.0, -1.5707963267948966),
    f2("atan2(1, -inf)", libm_atan2, 1.0, -inf, pi),
    f2("atan2(-1, inf)", libm_atan2, -1.0, inf, -0.0),
    f2("atan2(inf, 5)", libm_atan2, inf, 5.0, 1.5707963267948966),
    f2("atan2(-inf, -inf)", libm_atan2, -inf, -inf, -2.356194490192345),
    f2("atan2(inf, inf)", libm_atan2, inf, inf, 0.7853981633974483),
    f2("atan2(1, 1)", libm_atan2, 1.0, 1.0, 0.7853981633974483),
    f2("atan2(nan, 1)", libm_atan2, nan, 1.0, nan),

    // Hyperbolic functions.
    f1("sinh(-0)", libm_sinh, -0.0, -0.0),
    f1("sinh(-inf)", libm_sinh, -inf, -inf),
    f1("sinh(711) overflows", libm_sinh, 711.0, inf, overflow),
    f1("cosh(-1000) overflows", libm_cosh, -1000.0, inf, overflow),
    f1("cosh(-inf)", libm_cosh, -inf, inf),
    f1("tanh(-0)", libm_tanh, -0.0, -0.0),
    f1("tanh(-inf)", libm_tanh, -inf, -1.0),
    f1("asinh(-inf)", libm_asinh, -inf, -inf),
    f1("acosh(1)", libm_acosh, 1.0, 0.0),
    f1("acosh(0.5)", libm_acosh, 0.5, nan, invalid),
    f1("atanh(1)", libm_atanh, 1.0, inf, pole),
    f1("atanh(-1)", libm_atanh, -1.0, -inf, pole),
    f1("atanh(-0)", libm_atanh, -0.0, -0.0),
    f1("atanh(2)", libm_atanh, 2.0, nan, invalid),

    // pow: the cases of C99 F.9.4.4, in its order.
    f2("pow(+0, -3) pole", libm_pow, 0.0, -3.0, inf, pole),
    f2("pow(-0, -3) pole keeps the sign", libm_pow, -0.0, -3.0, -inf, pole),
    f2("pow(-0, -inf)", libm_pow, -0.0, -inf, inf),
    f2("pow(-0, -2) pole", libm_pow, -0.0, -2.0, inf, pole),
    f2("pow(-0, -0.5) pole", libm_pow, -0.0, -0.5, inf, pole),
    f2("pow(-0, 3)", libm_pow, -0.0, 3.0, -0.0),
    f2("pow(-0, 2)", libm_pow, -0.0, 2.0, 0.0),
    f2("pow(-0, 0.5)", libm_pow, -0.0, 0.5, 0.0),
    f2("pow(-1, inf)", libm_pow, -1.0, inf, 1.0),
    f2("pow(-1, -inf)", libm_pow, -1.0, -inf, 1.0),
    f2("pow(1, nan)", libm_pow, 1.0, nan, 1.0),
    f2("pow(1, -inf)", libm_pow, 1.0, -inf, 1.0),
    f2("pow(nan, 0)", libm_pow, nan, 0.0, 1.0),
    f2("pow(nan, -0)", libm_pow, nan, -0.0, 1.0),
    f2("pow(-inf, 0)", libm_pow, -inf, 0.0, 1.0),
    f2("pow(-8, 1/3) negative base, fractional exponent", libm_pow, -8.0, 1.0 / 3.0, nan, invalid),
    f2("pow(-2, 3) negative base, integral exponent", libm_pow, -2.0, 3.0, -8.0),
    f2("pow(-1, 1e300) even", libm_pow, -1.0, 1e300, 1.0),
    f2("pow(0.5, -inf)", libm_pow, 0.5, -inf, inf),
    f2("pow(-2, -inf)", libm_pow, -2.0, -inf, 0.0),
    f2("pow(-0.5, inf)", libm_pow, -0.5, inf, 0.0),
    f2("pow(-2, inf)", libm_pow, -2.0, inf, inf),
    f2("pow(-inf, -3)", libm_pow, -inf, -3.0, -0.0),
    f2("pow(-inf, -2)", libm_pow, -inf, -2.0, 0.0),
    f2("pow(-inf, 3)", libm_pow, -inf, 3.0, -inf),
    f2("pow(-inf, 0.5)", libm_pow, -inf, 0.5, inf),
    f2("pow(inf, -1)", libm_pow, inf, -1.0, 0.0),
    f2("pow(inf, 1e-300)", libm_pow, inf, 1e-300, inf),
    f2("pow(nan, 1)", libm_pow, nan, 1.0, nan),
    f2("pow(2, -1074)", libm_pow, 2.0, -1074.0, min_subnormal),
    f2("pow(2, -1075) ties to even zero", libm_pow, 2.0, -1075.0, 0.0),
    f2("pow(10, 400) overflows", libm_pow, 10.0, 400.0, inf, overflow),
    f2("pow(-10, 401) overflows negative", libm_pow, -10.0, 401.0, -inf, overflow),
    f2("pow(2, 0.5)", libm_pow, 2.0, 0.5, 1.4142135623730951),

    // hypot and the roots.
    f2("hypot(inf, nan)", libm_hypot, inf, nan, inf),
    f2("hypot(nan, -inf)", libm_hypot, nan, -inf, inf),
    f2("hypot(nan, 1)", libm_hypot, nan, 1.0, nan),
    f2("hypot(3, 4)", libm_hypot, 3.0, 4.0, 5.0),
    f2("hypot(-0, -0)", libm_hypot, -0.0, -0.0, 0.0),
    f2("hypot(max, max) overflows", libm_hypot, max_double, max_double, inf, overflow),
    f2("hypot of two smallest subnormals", libm_hypot, min_subnormal, min_subnormal, min_subnormal),
    f1("cbrt(-27)", libm_cbrt, -27.0, -3.0),
    f1("cbrt(-0)", libm_cbrt, -0.0, -0.0),
    f1("cbrt(-inf)", libm_cbrt, -inf, -inf),
    f1("sqrt(-0)", libm_sqrt, -0.0, -0.0),
    f1("sqrt(-1e-300)", libm_sqrt, -1e-300, nan, invalid),
    f1("sqrt(-inf)", libm_sqrt, -inf, nan, invalid),
    f1("sqrt(inf)", libm_sqrt, inf, inf),

    // Error and gamma functions.
    f1("erf(-0)", libm_erf, -0.0, -0.0),
    f1("erf(-inf)", libm_erf, -inf, -1.0),
    f1("erfc(-inf)", libm_erfc, -inf, 2.0),
    f1("erfc(inf)", libm_erfc, inf, 0.0),
    f1("tgamma(0) pole", libm_tgamma, 0.0, inf, pole),
    f1("tgamma(-0) pole", libm_tgamma, -0.0, -inf, pole),
    f1("tgamma(-1)", libm_tgamma, -1.0, nan, invalid),
    f1("tgamma(-inf)", libm_tgamma, -inf, nan, invalid),
    f1("tgamma(inf)", libm_tgamma, inf, inf),
    f1("tgamma(5)", libm_tgamma, 5.0, 24.0),
    f1("tgamma(0.5) is sqrt(pi), not sqrt of the double pi", libm_tgamma, 0.5, 1.7724538509055161),
    f1("tgamma(172) overflows", libm_tgamma, 172.0, inf, overflow),
    f1("tgamma(1e-309) overflows", libm_tgamma, 1e-309, inf, overflow),
    f1("lgamma(1)", libm_lgamma, 1.0, 0.0),
    f1("lgamma(2)", libm_lgamma, 2.0, 0.0),
    f1("lgamma(0) pole", libm_lgamma, 0.0, inf, pole),
    f1("lgamma(-0) pole", libm_lgamma, -0.0, inf, pole),
    f1("lgamma(-2) pole", libm_lgamma, -2.0, inf, pole),
    f1("lgamma(-inf)", libm_lgamma, -inf, inf),
    f1("lgamma(-0.5) is ln(2 sqrt(pi))", libm_lgamma, -0.5, 1.2655121234846454),
    f1("lgamma(1.7e308) overflows", libm_lgamma, 1.7e308, inf, overflow),

    // The exact operations.
    f2("fmod(5.5, 2)", libm_fmod, 5.5, 2.0, 1.5),
    f2("fmod(-5.5, 2) keeps the dividend's sign", libm_fmod, -5.5, 2.0, -1.5),
    f2("fmod(-0, 1)", libm_fmod, -0.0, 1.0, -0.0),
    f2("fmod(1, inf)", libm_fmod, 1.0, inf, 1.0),
    f2("fmod(1, 0)", libm_fmod, 1.0, 0.0, nan, invalid),
    f2("fmod(-inf, 1)", libm_fmod, -inf, 1.0, nan, invalid),
    f2("fmod(nan, 0)", libm_fmod, nan, 0.0, nan),
    f2("copysign(1, -0)", libm_copysign, 1.0, -0.0, -1.0),
    f1("fabs(-0)", libm_fabs, -0.0, 0.0),
    f1("floor(-0.5)", libm_floor, -0.5, -1.0),
    f1("ceil(-0.5)", libm_ceil, -0.5, -0.0),
    f1("trunc(-2.5)", libm_trunc, -2.5, -2.0),
    f1("round(2.5) goes away from zero", libm_round, 2.5, 3.0),
    f1("round(-0.5)", libm_round, -0.5, -1.0),
    f1("round(-0.4) keeps the sign", libm_round, -0.4, -0.0),
    f1("round(0.49999999999999994)", libm_round, 0.49999999999999994, 0.0),
};

// Bit for bit, so that zero signs count and an invalid case gives exactly the positive quiet NaN.
TEST(LibmSpecialValues, FollowAnnexF) {
  for (const Case& c : cases) {
    // Names the row in each failure below, the flag checks included, which print no message of
    // their own.
    SCOPED_TRACE(c.name);
    const LibmResult got = c.unary ? libm_call(c.unary, c.x) : libm_call(c.binary, c.x, c.y);
    // Comparing the doubles with == would accept -0.0 for 0.0 and reject every NaN, even the
    // expected one.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(c.expected))
        << "got " << show(got.value) << ", expected " << show(c.expected);
    // The flags are compared one at a time so that a failure shows which one differs. An
    // unexpected flag fails the row just as a missing one does.
    EXPECT_EQ(got.flags.invalid, c.flags.invalid);
    EXPECT_EQ(got.flags.overflow, c.flags.overflow);
    EXPECT_EQ(got.flags.divide_by_zero, c.flags.divide_by_zero);
    // The plain function gives the same value as the call that reports exceptions.
    const double plain = c.unary ? c.unary(c.x) : c.binary(c.x, c.y);
    // Measured against the reported value, not the expected one, so a mismatch here means that the
    // two ways of calling disagree.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(got.value));
  }
}

// A NaN argument comes back as that same NaN (sign and payload), never as the hardware's own.
TEST(LibmSpecialValues, NanArgumentsComeBackUnchanged) {
  // Setting payload bits leaves the quiet bit alone, and the minus sets the sign:
  // 0x7ff8000000000000 becomes 0x7ff8000000001234, then 0xfff8000000001234. The payload is needed
  // besides the sign because the default NaN of x86 is negative too.
  const double marked = -std::bit_cast<double>(std::bit_cast<std::uint64_t>(nan) | 0x1234);
  struct NanCase {
    const char* name;
    double result;
  };
  // The calls run while this array is built. In the two-argument rows the other operand must be
  // one that lets a NaN through: pow(x, 0) and pow(1, y) are 1 even for a NaN, and hypot with an
  // infinity is inf, hence the plain 2 and 1 here.
  const NanCase nan_cases[] = {
      {"exp", libm_exp(marked)},          {"sin", libm_sin(marked)},
      {"lgamma", libm_lgamma(marked)},    {"sqrt", libm_sqrt(marked)},
      {"log10", libm_log10(marked)},      {"pow(x, 2)", libm_pow(marked, 2.0)},
      {"pow(2, y)", libm_pow(2.0, marked)}, {"atan2(1, x)", libm_atan2(1.0, marked)},
      {"hypot(x, 1)", libm_hypot(marked, 1.0)}, {"fmod(1, y)", libm_fmod(1.0, marked)},
  };
  for (const NanCase& c : nan_cases) {
    // A NaN is unequal even to itself, so only the bit patterns can show that it is the same one.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.result), std::bit_cast<std::uint64_t>(marked)) << c.name;
  }
}

}  // namespace
}  // namespace special_values_test
}  // namespace qv::libm
