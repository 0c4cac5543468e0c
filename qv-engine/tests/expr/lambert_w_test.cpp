// The real Lambert W on both branches: the branch point and its slack, each way of starting the
// iteration, the ends of the domain and every failure text.
#include <gtest/gtest.h>

#include <limits>

#include "expr_test_support.hpp"
#include "libm/libm.hpp"

namespace qv::expr {
namespace lambert_w_test {
namespace {

using testing::close_to;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinusInverseE = -0.36787944117144233;  // the double nearest -1/e

struct LambertCase {
  const char* name;
  double x;
  bool lower;
  double w;
  double tolerance;
  const char* error;
};

// Reference values are W of the exact double x to 200 bits. Near -1/e the rounding of e x (up to
// 2^-54 absolute in 1 + e x) moves W by about that error over sqrt(1 + e x), and the Halley
// residual w e^w - x is ill-conditioned, hence the looser tolerances there.
const LambertCase kLambertCases[] = {
    {"nan", kNaN, false, 0, 0, "LambertW of NaN"},
    {"nan_lower", kNaN, true, 0, 0, "LambertW of NaN"},
    // The branch point: 1 + e x below 0 by at most 2^-49 is -1 on either branch.
    {"branch_point", kMinusInverseE, false, -1, 0, ""},
    {"branch_point_lower", kMinusInverseE, true, -1, 0, ""},
    {"within_slack", -0.3678794411714428, false, -1, 0, ""},
    {"within_slack_lower", -0.3678794411714428, true, -1, 0, ""},
    {"beyond_slack", -0.36787944117145, false, 0, 0, "LambertW below -1/e has no real value"},
    {"beyond_slack_lower", -0.36787944117145, true, 0, 0, "LambertW below -1/e has no real value"},
    {"minus_one", -1, false, 0, 0, "LambertW below -1/e has no real value"},
    {"minus_infinity", -kInf, true, 0, 0, "LambertW below -1/e has no real value"},
    // The series alone (sqrt(2 (1 + e x)) below 0.001), then the series as a start.
    {"series_next_above_branch", -0.3678794411714423, false, -0.9999999846957459, 5e-9, ""},
    {"series_next_above_branch_lower", -0.3678794411714423, true, -1.0000000153042543, 5e-9, ""},
    {"series_only", -0.367879441171, false, -0.999998449325332, 1e-10, ""},
    {"series_only_lower", -0.367879441171, true, -1.0000015506762712, 1e-10, ""},
    {"series_start", -0.367, false, -0.9323991847479283, 3e-15, ""},
    {"series_start_lower", -0.367, true, -1.0707918867680521, 3e-15, ""},
    // Logarithmic starts on branch 0 (below and from 3) and asymptotic starts on the lower branch.
    {"zero", 0, false, 0, 0, ""},
    {"one", 1, false, 0.5671432904097838, 2e-16, ""},
    {"e_gives_one", 2.718281828459045, false, 1, 2e-16, ""},
    {"small_negative", -0.05, false, -0.05270598355154635, 2e-16, ""},
    {"moderate_negative", -0.3, false, -0.4894022271802149, 2e-16, ""},
    {"just_below_three", 2.5, false, 0.958586356728703, 2e-16, ""},
    {"three", 3, false, 1.04990889496404, 2e-16, ""},
    {"ten", 10, false, 1.7455280027406994, 2e-16, ""},
    {"tiny", 1e-300, false, 1e-300, 2e-16, ""},
    {"huge", 1e300, false, 684.2472086297608, 2e-16, ""},
    // At the top of the range e^w (w + 1) overflows in the first Halley denominator and the start
    // is not close enough to pass the final residual test.
    {"largest_double", 1.7976931348623157e308, false, 0, 0, "LambertW did not converge"},
    {"large", 1e307, false, 700.3420546839304, 2e-16, ""},
    {"infinity", kInf, false, kInf, 0, ""},
    {"lower_moderate", -0.3, true, -1.7813370234216277, 2e-16, ""},
    {"lower_tenth", -0.1, true, -3.577152063957297, 2e-16, ""},
    {"lower_small", -1e-20, true, -49.962984276674476, 2e-16, ""},
    {"lower_tiny", -1e-300, true, -697.3227762954601, 2e-16, ""},
    // e^w is subnormal there, so w e^w - x carries few bits and the answer only about 8 digits.
    {"lower_subnormal", -5e-324, true, -751.0615595398791, 1e-7, ""},
    // The lower branch is real only on [-1/e, 0).
    {"lower_zero", 0, true, 0, 0, "the lower branch of LambertW is real only for -1/e <= x < 0"},
    {"lower_positive", 0.5, true, 0, 0, "the lower branch of LambertW is real only for -1/e <= x < 0"},
    {"lower_infinity", kInf, true, 0, 0, "the lower branch of LambertW is real only for -1/e <= x < 0"},
};

TEST(LambertWReal, Cases) {
  for (const LambertCase& c : kLambertCases) {
    SCOPED_TRACE(c.name);
    ExprResult<double> w = lambert_w_real(c.x, c.lower);
    if (*c.error != '\0') {
      ASSERT_FALSE(w.has_value()) << *w;
      EXPECT_EQ(w.error(), c.error);
      continue;
    }
    ASSERT_TRUE(w.has_value()) << w.error();
    EXPECT_TRUE(close_to(*w, c.w, c.tolerance)) << *w << " vs " << c.w;
    // Each branch stays on its own side of -1.
    if (c.lower) {
      EXPECT_LE(*w, -1.0);
    } else {
      EXPECT_GE(*w, -1.0);
    }
  }
}

}  // namespace
}  // namespace lambert_w_test
}  // namespace qv::expr
