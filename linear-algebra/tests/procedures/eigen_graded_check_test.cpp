// The graded eigenvalue measure: 0.0 for ordinary matrices whatever the claim, each claim of a
// graded matrix judged against itself (a small eigenvalue wrong by 10% fails however far below the
// largest it lies), and the product against the determinant (no eigenvalue claimed twice).
#include "procedures/eigen/eigen_graded_check.hpp"
#include "exact/exact_polynomial.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "kernel_test_support.hpp"
#include "procedures/common/check.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace eigen_graded_check_test {
namespace {

using py::Value;

TEST(GradedEigenvalueCheck, EachClaimAgainstItself) {
  const double fail = la_get_fail_residual()->float_value();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<std::vector<double>> A;
    std::vector<double> claimed;
    double low, high;  // the measure lies in [low, high]
  };
  const Case cases[] = {
      // Ordinary matrices are left to the normwise checks.
      {"ordinary_right", {{2, 1}, {1, 2}}, {1, 3}, 0.0, 0.0},
      {"ordinary_wrong", {{2, 1}, {1, 2}}, {1, 30}, 0.0, 0.0},
      {"graded_right", {{1e40, 3e20}, {3e20, 10}}, {1.0000000000000018, 1e40}, 0.0, 1e-14},
      // The normwise answer: 10 for 1, within 1e-39 of |A| but 900% of itself.
      {"graded_small_one_wrong", {{1e40, 3e20}, {3e20, 10}}, {10, 1e40}, 1.0, kInf},
      {"graded_small_one_off_by_a_millionth", {{1e40, 3e20}, {3e20, 10}}, {1.000001, 1e40}, 5e-7, 2e-6},
      {"graded_large_one_wrong", {{1e40, 3e20}, {3e20, 10}}, {1, 1.1e40}, 0.05, kInf},
      // Every claim at an eigenvalue, but the small one twice: only the product sees it.
      {"eigenvalue_claimed_twice", {{2e40, 1e20, 0}, {1e20, 2, 1e-20}, {0, 1e-20, 2e-40}},
       {2e-40 * (2.0 / 3.0), 2e-40 * (2.0 / 3.0), 2e40}, 0.5, kInf},
      {"zero_claimed_for_a_nonzero_eigenvalue", {{1e40, 3e20}, {3e20, 10}}, {0, 1e40}, fail, fail},
      // The entries are taken at their decimal values and a claim at its binary one: the float 1e40
      // is 10^40 to within 4e-17 of itself.
      {"diagonal", {{1e40, 0}, {0, 0x1p-100}}, {0x1p-100, 1e40}, 0.0, 1e-16},
      // Singular, as 1e20^2 is 10^40: the exact root 0 passes, and the determinant of 0 is not
      // divided by.
      {"singular_zero_claimed_exactly", {{1e40, 1e20}, {1e20, 1}}, {0, 1e40}, 0.0, 1e-16},
      // The float of 1e-320 is 1e-5 of itself below 10^-320, and 5e-324 is 2^-1074, 1% below:
      // subnormal claims are held to the last place of the subnormals, not to their own size.
      {"subnormal_right", {{1, 0}, {0, 1e-320}}, {1e-320, 1}, 0.0, 0.0},
      {"smallest_subnormal_right", {{1, 0}, {0, 5e-324}}, {5e-324, 1}, 0.0, 0.0},
      {"subnormal_rotated_right", {{1, 1e-170}, {1e-170, 2e-320}}, {2e-320, 1}, 0.0, 0.0},
      {"subnormal_three_units_off", {{1, 0}, {0, 1e-320}}, {1e-320 + 3 * 0x1p-1074, 1}, fail, fail},
      {"subnormal_claimed_for_the_smallest_normal", {{1, 0}, {0, 0x1p-1022}}, {0x1p-1074, 1}, fail, fail},
      {"normal_one_wrong_beside_a_subnormal", {{1, 0}, {0, 1e-320}}, {1e-320, 1.000001}, fail, fail},
  };
  for (const auto& c : cases) {
    auto got = la_check_graded_eigenvalues(float_matrix(c.A), float_list(c.claimed));
    ASSERT_TRUE(got) << c.name << " " << got.error().message;
    EXPECT_GE(got->float_value(), c.low) << c.name;
    EXPECT_LE(got->float_value(), c.high) << c.name;
  }
}

}  // namespace
}  // namespace eigen_graded_check_test
}  // namespace qv::la
