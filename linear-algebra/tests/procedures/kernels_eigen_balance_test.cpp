// Balancing: which matrices are left exactly as they were, that a badly scaled similarity is undone
// to within the balancing's factor, that every balanced entry is the input's times one power of two,
// and that no entry's size, from the subnormals to the largest floats, breaks the norms.
#include "procedures/eigen/kernels_eigen_balance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel_test_support.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace kernels_eigen_balance_test {
namespace {

using py::Value;
using Rows = std::vector<std::vector<double>>;

double at(const Value& M, std::size_t i, std::size_t j) {
  return py::seq_record(py::seq_record(M).items[i]).items[j].float_value();
}

// Matrices of ordinary balance, the worked examples among them: no similarity, and the matrix the
// eigen-solvers' scaling alone gives, bit for bit.
TEST(EigenBalance, OrdinaryMatricesAreLeftAsTheyWere) {
  const Rows cases[] = {
      {{1, 2, 0}, {0, 3, 0}, {2, -4, 2}},
      {{0, -1}, {1, 0}},
      {{3, 1, -2, 0}, {1, 0, 4, 1}, {-2, 5, 1, 3}, {0, 1, 2, -1}},
      {{2e-170, 1e-170}, {1e-170, 2e-170}},
      {{1e200, 2e200}, {3e200, 4e200}},
      // Within the factor 2^10: a row 300 times its column.
      {{1, 300}, {1, 1}},
      // Nothing to balance: zeros, a row and column of zeros, one entry.
      {{0, 0}, {0, 0}},
      {{0, 0, 0}, {0, 1, 2}, {0, 3, 4}},
      {{-4}},
  };
  for (const Rows& rows : cases) {
    SCOPED_TRACE(std::to_string(rows[0][0]) + " " + std::to_string(rows.size()));
    const Value A = float_matrix(rows);
    auto balanced = la_balance_matrix(A);
    ASSERT_TRUE(balanced);
    EXPECT_TRUE(std::all_of(balanced->k.begin(), balanced->k.end(), [](int k) { return k == 0; }));
    auto e = eigen_scaling::largest_exponent(A);
    ASSERT_TRUE(e);
    EXPECT_EQ(balanced->e, *e);
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < rows.size(); ++j)
        EXPECT_EQ(at(balanced->matrix, i, j), std::ldexp(rows[i][j], -*e));
  }
}

// D B D^-1 for B of ordinary size and D = diag(2^d_i) across the float range: the balanced matrix is
// a_ij 2^(k_i - k_j - e) exactly, and its entries lie within a few factors of 2 of B's again.
TEST(EigenBalance, BadlyScaledSimilaritiesAreUndone) {
  struct Case {
    const char* name;
    Rows B;
    std::vector<int> d;
  };
  const Case cases[] = {
      {"2 x 2 at 2^+-100", {{-6, 2}, {-2, 6}}, {100, -100}},
      {"companion at 2^33", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {0, -33, -66}},
      {"3 x 3 at 2^+-500", {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, {500, 0, -500}},
      {"4 x 4 at 2^+-480", {{3, 1, -2, 1}, {1, 2, 4, 1}, {-2, 5, 1, 3}, {1, 1, 2, -1}}, {-480, 480, 7, -300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.B.size();
    Rows A = c.B;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) A[i][j] = std::ldexp(c.B[i][j], c.d[i] - c.d[j]);
    auto balanced = la_balance_matrix(float_matrix(A));
    ASSERT_TRUE(balanced);
    ASSERT_EQ(balanced->k.size(), n);
    double largest = 0.0, smallest = INFINITY;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        const double x = at(balanced->matrix, i, j);
        EXPECT_EQ(x, std::ldexp(A[i][j], balanced->k[i] - balanced->k[j] - balanced->e));
        if (x != 0.0) {
          largest = std::max(largest, std::fabs(x));
          smallest = std::min(smallest, std::fabs(x));
        }
      }
    // B's own entries span a factor 10 at most; balanced, A's span little more.
    EXPECT_LE(largest / smallest, 64.0) << largest << " " << smallest;
    EXPECT_GE(largest, 1.0);
    EXPECT_LT(largest, 0x1p500);
  }
}

// Entries at the ends of the float range: the norms keep their exponents apart, so nothing overflows
// or vanishes, and the balanced matrix's largest entry is scaled into [1, 2^500) as the solvers need.
TEST(EigenBalance, EntriesAtTheEndsOfTheRange) {
  const Rows cases[] = {
      {{1, 2}, {-1e308, 3}},
      {{1e-300, 1e300}, {1e-300, 1e-300}},
      {{1.7e308, 1.7e308}, {1e-308, 1.7e308}},
      {{5e-324, 1e-320}, {1e-300, 5e-324}},
      {{0, 0}, {1e100, 1}},
  };
  for (const Rows& rows : cases) {
    SCOPED_TRACE(std::to_string(rows[1][0]));
    auto balanced = la_balance_matrix(float_matrix(rows));
    ASSERT_TRUE(balanced);
    double largest = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < rows.size(); ++j) {
        const double x = at(balanced->matrix, i, j);
        ASSERT_TRUE(std::isfinite(x));
        // A nonzero entry may only vanish where it is below the subnormals next to the largest.
        largest = std::max(largest, std::fabs(x));
      }
    EXPECT_GE(largest, 1.0);
    EXPECT_LT(largest, 0x1p500);
  }
  // [[1, 2], [-1e308, 3]]: balanced, the off-diagonal pair meets near 1.4e154 each.
  auto pair = la_balance_matrix(float_matrix({{1, 2}, {-1e308, 3}}));
  ASSERT_TRUE(pair);
  const double upper = std::ldexp(at(pair->matrix, 0, 1), pair->e);
  const double lower = std::ldexp(at(pair->matrix, 1, 0), pair->e);
  EXPECT_LE(std::fabs(upper / lower), 4.0);
  EXPECT_GE(std::fabs(upper / lower), 0.25);
}

// The permutation step: the rows and columns bare off the diagonal within what is left isolate
// their diagonal entries, in the order found; the rest is the block the QR still has to reduce.
TEST(EigenBalance, PermutationIsolatesTriangularParts) {
  struct Case {
    const char* name;
    Rows A;
    std::vector<std::size_t> isolated;
    std::vector<std::size_t> block;
  };
  const Case cases[] = {
      {"full", {{1, 2}, {3, 4}}, {}, {0, 1}},
      {"lower triangular", {{1.242e-15, 0}, {-8.447e61, 0.194}}, {0, 1}, {}},
      {"worked example", {{1, 2, 0}, {0, 3, 0}, {2, -4, 2}}, {1, 0, 2}, {}},
      {"a bare last row", {{1, 2, 3}, {4, 5, 6}, {0, 0, 7}}, {2}, {0, 1}},
      {"a bare first column", {{7, 1, 2}, {0, 4, 5}, {0, 6, 8}}, {0}, {1, 2}},
      {"a rotation between two isolated", {{5, 1, 2, 3}, {0, 1, -1, 4}, {0, 1, 1, 5}, {0, 0, 0, 9}}, {3, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<double> entries;
    for (const auto& row : c.A) entries.insert(entries.end(), row.begin(), row.end());
    const IsolatedEigenvalues split = la_isolate_eigenvalues(entries, c.A.size());
    EXPECT_EQ(split.isolated, c.isolated) << c.name;
    EXPECT_EQ(split.block, c.block) << c.name;
  }
}

}  // namespace
}  // namespace kernels_eigen_balance_test
}  // namespace qv::la
