// The cyclic Jacobi kernel: the documented results bit for bit (signed-zero theta included), no
// sorting, the non-convergence refusal, the runtime's errors passed through, larger matrices
// actually diagonalised with orthonormal vectors, and the input left unchanged.
#include "procedures/eigen/kernels_jacobi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core_test_support.hpp"
#include "kernel_test_support.hpp"

namespace qv::la {
namespace kernels_jacobi_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;

Value eigen(Value values, Value vectors) { return tuple({std::move(values), std::move(vectors)}); }

constexpr double kHalfRoot2 = 0.7071067811865475;

struct JacobiCase {
  const char* name;
  Value A;
  Expect want;
};

TEST(JacobiKernelTest, Results) {
  const JacobiCase cases[] = {
      {"empty", list(), ok(eigen(list(), list()))},
      {"one_by_one", list({list({i(5)})}), ok(eigen(float_list({5.0}), list({float_list({1.0})})))},
      // Converged at the first test: the diagonal in index order, unsorted, and V the identity.
      {"diagonal_unsorted", list({list({i(3), i(0)}), list({i(0), i(1)})}),
       ok(eigen(float_list({3.0, 1.0}), list({float_list({1.0, 0.0}), float_list({0.0, 1.0})})))},
      // theta = 0.0: t = 1.0, c = s; one sweep, then the measure is exactly 0.
      {"two_one_one_two", list({list({i(2), i(1)}), list({i(1), i(2)})}),
       ok(eigen(float_list({0.9999999999999998, 2.9999999999999996}),
                list({float_list({kHalfRoot2, kHalfRoot2}), float_list({-kHalfRoot2, kHalfRoot2})})))},
      // theta = -0.0: t = -1.0 and s = -c.
      {"negative_zero_theta", list({list({i(1), i(-1)}), list({i(-1), i(1)})}),
       ok(eigen(float_list({0.0, 1.9999999999999996}),
                list({float_list({kHalfRoot2, -kHalfRoot2}), float_list({kHalfRoot2, kHalfRoot2})})))},
      // Exact entries are converted first, so the results are Floats.
      {"fraction_and_int_entries", list({list({frac(1, 2), i(0)}), list({i(0), i(2)})}),
       ok(eigen(float_list({0.5, 2.0}), list({float_list({1.0, 0.0}), float_list({0.0, 1.0})})))},
      {"tuple_rows", tuple({tuple({f(4.0)})}), ok(eigen(float_list({4.0}), list({float_list({1.0})})))},
      // Every measure is NaN, so neither test holds in any of the 100 passes.
      {"nan_never_converges", list({list({i(1), f(kNan)}), list({f(kNan), i(1)})}),
       err(PyErrorKind::Value, std::string(kJacobiNotConverged))},
      {"text_entry", list({list({s("x")})}), err(PyErrorKind::Value, "could not convert string to float: 'x'")},
      {"complex_entry", list({list({c(1.0, 0.0)})}), type_err("a number is required")},
      // The shape is not checked: row 1 lacks a[1][1], which the first rotation reads.
      {"short_row", list({list({i(1), i(2)}), list({i(3)})}), err(PyErrorKind::Index)},
      {"square_beyond_float_range", list({list({i(1), f(1e200)}), list({f(1e200), i(1)})}), err(PyErrorKind::Overflow)},
      {"no_length", i(5), type_err("object has no len()")},
      {"row_not_iterable", list({i(1)}), type_err("object is not iterable")},
  };
  for (const auto& c : cases) {
    const Value before = deep_copy(c.A);
    EXPECT_TRUE(matches(la_diagonalize_symmetric(c.A), c.want)) << c.name;
    EXPECT_TRUE(identical(c.A, before)) << c.name << " now " << qv::py::test::describe(c.A);
  }
}

// For matrices that need several sweeps, A V = V diag(eigenvalues) and V^T V = I to rounding; also
// for those that reach the pass limit just above the strict stop test.
TEST(JacobiKernelTest, DiagonalisesLargerMatrices) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> A;
    // A hundred passes of rotations accumulate more rounding in V than the usual handful.
    double orthogonality = 1e-14;
  };
  const Case cases[] = {
      {"three", {{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}},
      {"four_with_negatives", {{2, -1, 0, 3}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {3, 0, -1, 1}}},
      {"repeated_eigenvalue", {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}},
      // Eigenvalues 1, 1, 2, 2 in a random basis: the rotations of the clustered pairs keep putting
      // rounding back off the diagonal, and the 100th pass leaves it about 5e-17 of the norm, above
      // the strict test; the pass-limit rule accepts it.
      {"clustered_eigenvalues_at_the_pass_limit",
       {{1.8345646259305821, -0.14650667435285372, -0.05981161273367235, 0.33619172569858546},
        {-0.14650667435285372, 1.263161771341049, 0.3994095612104777, 0.11364616240512146},
        {-0.05981161273367235, 0.3994095612104777, 1.6412855277274594, 0.2587140758648915},
        {0.33619172569858546, 0.11364616240512146, 0.2587140758648915, 1.2609880750009095}},
       1e-13},
      {"clustered_six_at_the_pass_limit",
       {{1.3228943692651736, 0.0852650367971352, -0.37842664373946916, -0.19782026879991257, -0.12352374332132092,
         0.11732762018340835},
        {0.0852650367971352, 1.9892532864651893, 0.04807986908068929, 0.026398569329533408, 0.013801440143955915,
         -0.012730167299974695},
        {-0.37842664373946916, 0.04807986908068929, 1.7696764754863175, -0.17627853295382462, 0.008408860350948857,
         -0.024725896420309854},
        {-0.19782026879991257, 0.026398569329533408, -0.17627853295382462, 1.7127793055390184, 0.23427335381149922,
         -0.2809574673098698},
        {-0.12352374332132092, 0.013801440143955915, 0.008408860350948857, 0.23427335381149922, 1.6588652093722032,
         0.39288489039218283},
        {0.11732762018340835, -0.012730167299974695, -0.024725896420309854, -0.2809574673098698, 0.39288489039218283,
         1.5465313538720977}},
       1e-13},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.A.size();
    std::vector<Value> rows;
    for (const auto& row : c.A) {
      std::vector<Value> entries;
      for (double x : row) entries.push_back(f(x));
      rows.push_back(make_list(std::move(entries)));
    }
    PyResult got = la_diagonalize_symmetric(make_list(std::move(rows)));
    ASSERT_TRUE(got) << c.name;
    const auto& values = seq_record(tuple_items(*got)[0]).items;
    const auto& V = seq_record(tuple_items(*got)[1]).items;
    ASSERT_EQ(values.size(), n) << c.name;
    auto v = [&](std::size_t r, std::size_t k) { return seq_record(V[r]).items[k].float_value(); };
    double worst_residual = 0.0, worst_orthogonality = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      for (std::size_t r = 0; r < n; ++r) {
        double av = 0.0;
        for (std::size_t j = 0; j < n; ++j) av += c.A[r][j] * v(j, k);
        worst_residual = std::max(worst_residual, std::fabs(av - values[k].float_value() * v(r, k)));
      }
      for (std::size_t l = 0; l < n; ++l) {
        double dot = 0.0;
        for (std::size_t r = 0; r < n; ++r) dot += v(r, k) * v(r, l);
        worst_orthogonality = std::max(worst_orthogonality, std::fabs(dot - (k == l ? 1.0 : 0.0)));
      }
    }
    EXPECT_LT(worst_residual, 1e-13) << c.name;
    EXPECT_LT(worst_orthogonality, c.orthogonality) << c.name;
  }
}

}  // namespace
}  // namespace kernels_jacobi_test
}  // namespace qv::la

namespace qv::la {
namespace kernels_jacobi_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;

// Graded means a diagonal with no zero whose binary exponents span more than kGradedSpread orders.
TEST(JacobiKernelTest, GradedDiagonal) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> A;
    bool graded;
  };
  const Case cases[] = {
      {"ordinary", {{4, 1}, {1, 3}}, false},
      {"spread_of_exactly_the_limit", {{0x1p20, 1}, {1, 1}}, false},
      {"spread_one_beyond_the_limit", {{0x1p21, 1}, {1, 1}}, true},
      {"small_end_graded", {{1, 0}, {0, 1e-30}}, true},
      {"negative_entries_by_magnitude", {{-1e40, 3e20}, {3e20, 10}}, true},
      {"zero_on_the_diagonal", {{1e40, 1}, {1, 0}}, false},
      {"one_by_one", {{1e300}}, false},
  };
  for (const auto& c : cases) {
    auto got = la_has_graded_diagonal(float_matrix(c.A));
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.graded) << c.name;
  }
}

// A normwise stop takes [[1e40, 3e20], [3e20, 10]] as diagonal at once and answers 10; its small
// eigenvalue is 10 - 9e40 / 1e40 = 1 (to 1e-39). On graded matrices each eigenvalue, the smallest
// included, comes out to high relative accuracy, and its vector with a residual small against it.
TEST(JacobiKernelTest, GradedMatricesKeepTheirSmallEigenvalues) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> A;
    std::vector<double> eigenvalues;  // ascending, each to 1e-13 of itself
  };
  const Case cases[] = {
      {"two_by_two", {{1e40, 3e20}, {3e20, 10}}, {1.0, 1e40}},
      // D B D with D = diag(1e20, 1, 1e-20) and B = [[2, 1, 0], [1, 2, 1], [0, 1, 2]]; the eigenvalues
      // are those of det(x I - A) = (x - 2e40)(x - 1.5)(x - 4/3 1e-40) to the first order in 1e-40.
      {"three_by_three_tridiagonal", {{2e40, 1e20, 0}, {1e20, 2, 1e-20}, {0, 1e-20, 2e-40}},
       {2e-40 * (2.0 / 3.0), 1.5, 2e40}},
  };
  for (const auto& c : cases) {
    PyResult got = la_diagonalize_symmetric(float_matrix(c.A));
    ASSERT_TRUE(got) << c.name;
    std::vector<double> values;
    for (const Value& x : seq_record(tuple_items(*got)[0]).items) values.push_back(x.float_value());
    std::sort(values.begin(), values.end());
    ASSERT_EQ(values.size(), c.eigenvalues.size()) << c.name;
    for (std::size_t k = 0; k < values.size(); ++k)
      EXPECT_NEAR(values[k], c.eigenvalues[k], 1e-13 * c.eigenvalues[k]) << c.name << " " << k;
  }
}

}  // namespace
}  // namespace kernels_jacobi_test
}  // namespace qv::la
