// The power-sum verification of claimed eigenvalues: the residuals of the stated comparison within
// the float range, and the same comparison made scaled where the stated one overflows.
#include "procedures/eigen/eigen_checks.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "py/records.hpp"

namespace qv::la {
namespace eigen_checks_test {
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

// The eigenpair check of a graded matrix sees a small eigenvalue wrong relative to itself, which
// its residuals and power sums, against |A|, cannot: 10 claimed for 1 beside 1e40.
TEST(OrthonormalEigenpairs, GradedSmallEigenvalueJudgedAgainstItself) {
  const Value A = list({list({f(1e40), f(3e20)}), list({f(3e20), f(10)})});
  const Value vectors = list({list({f(-3e-20), f(1.0)}), list({f(1.0), f(3e-20)})});
  const auto check = [&](double small) {
    const Value inputs = py::make_dict({{py::make_str("A"), A}});
    const Value outputs = py::make_dict(
        {{py::make_str("eigenvalues"), list({f(small), f(1e40)})}, {py::make_str("eigenvectors"), vectors}});
    auto r = la_check_orthonormal_eigenpairs(inputs, outputs);
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return r ? r->float_value() : -1.0;
  };
  EXPECT_LT(check(1.0000000000000018), 1e-14);
  EXPECT_GT(check(10.0), 1.0);
}

}  // namespace
}  // namespace eigen_checks_test
}  // namespace qv::la
