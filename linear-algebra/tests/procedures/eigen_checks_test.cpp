// The power-sum verification of claimed eigenvalues: the residuals of the stated comparison within
// the float range, and the same comparison made scaled where the stated one overflows.
#include "procedures/eigen_checks.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "py/records.hpp"

namespace qv::la {
namespace {

using py::Value;

Value f(double v) { return Value::float64(v); }
Value list(std::initializer_list<Value> items) { return py::make_list(std::vector<Value>(items)); }
Value diagonal(double a, double b) { return list({list({f(a), f(0.0)}), list({f(0.0), f(b)})}); }

double residual(const Value& A, const Value& claimed) {
  auto r = la_check_eigenvalue_power_sums(A, claimed);
  EXPECT_TRUE(r) << (r ? "" : r.error().message);
  return r ? r->float_value() : -1.0;
}

TEST(EigenvaluePowerSums, WithinTheFloatRange) {
  EXPECT_EQ(residual(diagonal(2, 3), list({f(3), f(2)})), 0.0);
  EXPECT_NEAR(residual(diagonal(2, 3), list({f(2.0), f(3.0000001)})), 4.62e-8, 1e-10);
  EXPECT_EQ(residual(list({list({f(0), f(-1)}), list({f(1), f(0)})}), list({Value::complex(0, 1), Value::complex(0, -1)})),
            0.0);
  EXPECT_EQ(residual(diagonal(2, 3), list({f(2)})), 1.0);
}

// Entries near 1e200: the squares, traces and powers of the scale overflow, and before the scaled
// comparison a correct claim was withheld. A wrong claim is still caught at the same relative size.
TEST(EigenvaluePowerSums, LargeEntriesAreComparedScaled) {
  EXPECT_LT(residual(diagonal(2e200, 3e200), list({f(2e200), f(3e200)})), 1e-15);
  EXPECT_GT(residual(diagonal(2e200, 3e200), list({f(2e200), f(3.1e200)})), 1e-3);
  EXPECT_LT(residual(diagonal(-1e300, 1e300), list({f(1e300), f(-1e300)})), 1e-15);
}

}  // namespace
}  // namespace qv::la
