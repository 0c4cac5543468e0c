// The gamma functions: the factorial table, Python's special values, both reflection paths, the
// tiny and huge shortcuts, accuracy against known values, and the exact zeros of sin(pi x).
#include "pymath/gamma.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace gamma_test {
namespace {

using test::kInf;
using test::kNan;
using test::same_double;
using test::show_double;
using test::ulp_distance;

// The wanted double within `ulps`, or the wanted failure.
struct Case {
  const char* name;
  double x;
  // A row gives a bare double for a success, or domain() or range() for a failure.
  GammaResult want;
  // Left at 0, the result must match bit for bit.
  std::uint64_t ulps = 0;
};

// These wrap the failure in std::unexpected so that it can stand in the same column as a number.
GammaResult domain() { return std::unexpected(GammaFailure::Domain); }
GammaResult range() { return std::unexpected(GammaFailure::Range); }

// Takes the function by pointer, so that gamma and lgamma share one way of matching. The ASSERTs
// return from run itself, which must therefore stay void: a success where a failure was wanted, or
// the reverse, ends the table, while a wrong number lets the later rows run.
void run(GammaResult (*function)(double), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + show_double(c.x));
    const GammaResult got = function(c.x);
    if (!c.want) {
      // The message is built only when the assertion fails, which is when got holds a double to
      // show.
      ASSERT_FALSE(got.has_value()) << "got " << show_double(*got);
      EXPECT_EQ(got.error(), c.want.error());
      // There is no wanted double to read below when the row wants a failure.
      continue;
    }
    ASSERT_TRUE(got.has_value()) << "failed with " << (got.error() == GammaFailure::Domain ? "domain" : "range");
    // ulp_distance is meant for finite values and counts +0 and -0 as equal, so a wanted infinity,
    // NaN or zero is matched by same_double whatever the row's bound.
    if (c.ulps == 0 || !std::isfinite(*c.want) || *c.want == 0) {
      EXPECT_TRUE(same_double(*got, *c.want)) << "got " << show_double(*got) << ", want " << show_double(*c.want);
    } else {
      EXPECT_LE(ulp_distance(*got, *c.want), c.ulps) << "got " << show_double(*got) << ", want "
                                                     << show_double(*c.want);
    }
  }
}

TEST(PymathGamma, SpecialValuesAndFailures) {
  // Rows without a bound need the exact double: gamma(5) = 4! = 24, and 23.0 gives 22!. The
  // reciprocals of 5e-324 and -1e-309 exceed the largest double in size, hence range(). Gamma is
  // negative between -251 and -250 and positive between -252 and -251, which fixes the sign of the
  // two underflowed zeros.
  run(pymath_gamma, {
                        {"a pole at +0", 0.0, domain()},
                        {"a pole at -0", -0.0, domain()},
                        {"a negative integer", -1.0, domain()},
                        {"a huge negative integer", -1e300, domain()},
                        {"-inf", -kInf, domain()},
                        {"+inf", kInf, kInf},
                        {"nan", kNan, kNan},
                        {"the factorial table", 5.0, 24.0},
                        {"the last table entry", 23.0, 1124000727777607680000.0},
                        {"1", 1.0, 1.0},
                        {"tiny: exactly 1/x", 1e-30, 1.0 / 1e-30},
                        {"tiny negative", -1e-30, -1.0 / 1e-30},
                        {"tiny with 1/x infinite", 5e-324, range()},
                        {"tiny negative with 1/x infinite", -1e-309, range()},
                        {"finite near the top", 171.5, 9.4833675668248e307, 20},
                        {"beyond the doubles", 172.0, range()},
                        {"above 200", 200.5, range()},
                        // Below -200 the result underflows to a zero signed like gamma there.
                        {"below -200, negative side", -250.5, -0.0},
                        {"below -200, positive side", -251.5, 0.0},
                    });
}

// Known values to within the few ulps the method reaches (Python's own test allows 20).
TEST(PymathGamma, LanczosValues) {
  // The rows at 4.5 and 5.5 sit on either side of the switch at 5 and are tied by gamma(x + 1) = x
  // gamma(x): 4.5 * 11.6317 = 52.3428. The same rule gives gamma(-0.5) = 1.77245 / -0.5 = -3.5449.
  run(pymath_gamma, {
                        {"sqrt(pi)", 0.5, 1.7724538509055160, 4},
                        {"-2 sqrt(pi) by reflection", -0.5, -3.5449077018110320, 4},
                        {"reflection between -3 and -2", -2.5, -0.9453087204829419, 4},
                        {"the first integer past the table is 23!", 24.0, 25852016738884976640000.0, 4},
                        {"below 5: Horner in x", 4.5, 11.631728396567448, 4},
                        {"from 5: Horner in 1/x", 5.5, 52.34277778455352, 4},
                        {"the split power above 140", 150.5, 4.661072627097378e261, 20},
                        {"reflection with the split power", -150.5, -4.478447658150641e-264, 20},
                        {"near the smallest positive value", 1.4616321449683623, 0.8856031944108887, 4},
                    });
}

TEST(PymathLgamma, SpecialValuesAndFailures) {
  // The logarithm is of |gamma|, so 1e-30 and -1e-30 share one value, 30 ln 10 = 69.0776. Unlike
  // gamma, which refuses -inf, lgamma gives +inf there.
  run(pymath_lgamma, {
                         {"lgamma(1) is exactly 0", 1.0, 0.0},
                         {"lgamma(2) is exactly 0", 2.0, 0.0},
                         {"a pole at 0", 0.0, domain()},
                         {"a pole at -0", -0.0, domain()},
                         {"a negative integer", -3.0, domain()},
                         {"-inf", -kInf, kInf},
                         {"+inf", kInf, kInf},
                         {"nan", kNan, kNan},
                         {"tiny: -ln(x)", 1e-30, 69.07755278982137},
                         {"tiny negative: -ln|x|", -1e-30, 69.07755278982137},
                         {"beyond the doubles", 1.7e308, range()},
                     });
}

TEST(PymathLgamma, LanczosValues) {
  // lgamma(3) = ln 2! = ln 2. At -0.5 gamma is -3.5449, and the wanted 1.2655 is the logarithm of
  // its size with the sign dropped.
  run(pymath_lgamma, {
                         {"ln 2", 3.0, 0.6931471805599453, 4},
                         {"ln(2 sqrt(pi)) by reflection", -0.5, 1.2655121234846454, 4},
                         {"a large argument", 1e10, 220258509288.81058, 4},
                         {"ln of 23!", 24.0, 51.60667556776438, 4},
                         {"reflection far out", -1000.5, -5914.437701116852, 4},
                     });
}

TEST(PymathSinPi, ExactAtIntegersAndHalves) {
  struct SinPiCase {
    const char* name;
    double x;
    double want;
  };
  // At an integer the zero takes the sign of the argument, so -4 gives -0 while 3 gives +0. At
  // -3.5 the value is -sin(3.5 pi) = 1.
  const SinPiCase cases[] = {
      {"zero", 0.0, 0.0},          {"minus zero", -0.0, -0.0},     {"1 is +0", 1.0, 0.0},
      {"-1 is -0", -1.0, -0.0},    {"3", 3.0, 0.0},                {"-4", -4.0, -0.0},
      {"a huge even integer", 1e300, 0.0},                         {"0.5", 0.5, 1.0},
      {"-0.5", -0.5, -1.0},        {"1.5", 1.5, -1.0},             {"2.5", 2.5, 1.0},
      {"-3.5", -3.5, 1.0},         // 2y = 0.5 rounds away from zero to branch 1 (a cosine), 2y = 3.5 to branch 4 (a sine); the
      // two give the neighbouring roundings of sin(pi/4).
      {"a quarter, by the cosine", 0.25, 0.7071067811865476},
      {"seven quarters, by the sine", 1.75, -0.7071067811865475},
  };
  for (const SinPiCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double got = pymath_sin_pi(c.x);
    // The bits must match: an ordinary sine of the double nearest pi gives about 1.2e-16 instead
    // of 0.
    EXPECT_TRUE(same_double(got, c.want)) << "got " << show_double(got);
  }
}

// Both evaluation orders of the sum meet at 5: the sum is continuous there.
TEST(PymathLanczos, BothHornerFormsAgreeAtTheSwitch) {
  // This is the double just below 5, so the two calls fall on opposite sides of the switch.
  const double below = pymath_lanczos(4.999999999999999);
  const double at = pymath_lanczos(5.0);
  // The two forms round differently and the arguments are one step apart, so a small distance is
  // allowed instead of equality.
  EXPECT_LE(ulp_distance(below, at), 8u) << show_double(below) << " vs " << show_double(at);
}

}  // namespace
}  // namespace gamma_test
}  // namespace qv::pymath
