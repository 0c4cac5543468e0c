// The one-sided Jacobi SVD kernel: the documented exact results (orders, zero columns, equal values),
// the pairs with a zero-length column left alone, non-convergence, the runtime's errors passed through,
// larger matrices rebuilt from W, S and V, and the input left unchanged.
#include "procedures/decompositions/kernels_svd.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core_test_support.hpp"
#include "kernel_test_support.hpp"

namespace qv::la {
namespace kernels_svd_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;

Value svd(Value W, Value S, Value V) { return tuple({std::move(W), std::move(S), std::move(V)}); }

constexpr double kHalfRoot2 = 0.7071067811865475;
constexpr double kRoot2 = 1.4142135623730951;

struct SvdCase {
  const char* name;
  Value A;
  Expect want;
};

TEST(JacobiSvdTest, Results) {
  const SvdCase cases[] = {
      // Orthogonal columns: no rotation; the longer column comes first.
      {"orthogonal_columns", float_matrix({{2, 0}, {0, 3}}),
       ok(svd(list({float_list({0.0, 1.0}), float_list({1.0, 0.0})}), float_list({3.0, 2.0}),
              list({float_list({0.0, 1.0}), float_list({1.0, 0.0})})))},
      {"already_in_order", float_matrix({{0, 2}, {3, 0}}),
       ok(svd(list({float_list({0.0, 1.0}), float_list({1.0, 0.0})}), float_list({3.0, 2.0}),
              list({float_list({1.0, 0.0}), float_list({0.0, 1.0})})))},
      // A zero column stays exactly zero, sorts last, and its left vector is m zeros.
      {"zero_column", float_matrix({{0, 3}, {0, 4}}),
       ok(svd(list({float_list({0.6, 0.8}), float_list({0.0, 0.0})}), float_list({5.0, 0.0}),
              list({float_list({0.0, 1.0}), float_list({1.0, 0.0})})))},
      // gamma = 0: equal values keep the column order.
      {"equal_lengths_orthogonal", float_matrix({{1, 1}, {1, -1}}),
       ok(svd(list({float_list({kHalfRoot2, kHalfRoot2}), float_list({kHalfRoot2, -kHalfRoot2})}),
              float_list({kRoot2, kRoot2}), list({float_list({1.0, 0.0}), float_list({0.0, 1.0})})))},
      {"identity", float_matrix({{1, 0}, {0, 1}}),
       ok(svd(list({float_list({1.0, 0.0}), float_list({0.0, 1.0})}), float_list({1.0, 1.0}),
              list({float_list({1.0, 0.0}), float_list({0.0, 1.0})})))},
      {"one_column", list({list({i(3)}), list({i(4)})}),
       ok(svd(list({float_list({0.6, 0.8})}), float_list({5.0}), list({float_list({1.0})})))},
      {"one_zero_column", float_matrix({{0}, {0}}),
       ok(svd(list({float_list({0.0, 0.0})}), float_list({0.0}), list({float_list({1.0})})))},
      {"empty_first_row", list({list()}), ok(svd(list(), list(), list()))},
      // The squares of the first column underflow to 0 beside the second: each column is kept at
      // its own scale, and the nonsingular matrix gets sigma_2 = 1e-170 / 5 (it came out as 0.0).
      {"tiny_column_at_its_own_scale", float_matrix({{1e-170, 3}, {1e-170, 4}}),
       ok(svd(list({float_list({0.6, 0.8}), float_list({0.8, -0.5999999999999999})}),
              float_list({5.0, 1.9999999999999993e-171}),
              list({float_list({2.7999999999999998e-171, 1.0}), float_list({1.0, -2.7999999999999998e-171})})))},
      {"nan_never_converges", float_matrix({{1, std::nan("")}, {2, 3}}),
       err(PyErrorKind::Value, std::string(kSvdNotConverged))},
      {"text_entry", list({list({s("x")})}), err(PyErrorKind::Value, "could not convert string to float: 'x'")},
      {"no_rows", list(), err(PyErrorKind::Index)},
      {"short_row", list({list({i(1), i(2)}), list({i(3)})}), err(PyErrorKind::Index)},
  };
  for (const SvdCase& c : cases) {
    const Value before = deep_copy(c.A);
    EXPECT_TRUE(matches(la_jacobi_svd(c.A), c.want)) << c.name;
    EXPECT_TRUE(identical(c.A, before)) << c.name;
  }
}

// Matrices that need rotations: S descends, W and V have orthonormal columns (W's zero columns
// aside), and the sum of S[k] W[k][i] V[k][j] rebuilds A.
TEST(JacobiSvdTest, RebuildsRotatedMatrices) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> A;
    std::vector<double> singular_values;
  };
  const Case cases[] = {
      {"worked_example", {{3, 0}, {4, 5}}, {std::sqrt(45.0), std::sqrt(5.0)}},
      {"rank_one", {{1, 1}, {1, 1}}, {2.0, 0.0}},
      // Refused as not converging before a pair with a zero-length column was left alone.
      {"rank_deficient_three", {{0, 1, 2}, {2, -1, 2}, {0, 1, 2}}, {3.711064789606719, 2.286481604417852, 0.0}},
      {"tall", {{1, 2}, {3, 4}, {5, 6}}, {9.525518091565107, 0.5143005806586441}},
      {"hilbert_four",
       {{1, 0.5, 1 / 3.0, 0.25},
        {0.5, 1 / 3.0, 0.25, 0.2},
        {1 / 3.0, 0.25, 0.2, 1 / 6.0},
        {0.25, 0.2, 1 / 6.0, 1 / 7.0}},
       {1.5002142800592426, 0.16914122022144983, 0.006738273605760748, 9.670230402258689e-05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PyResult got = la_jacobi_svd(float_matrix(c.A));
    ASSERT_TRUE(got);
    const auto& W = seq_record(tuple_items(*got)[0]).items;
    const auto& S = seq_record(tuple_items(*got)[1]).items;
    const auto& V = seq_record(tuple_items(*got)[2]).items;
    const std::size_t m = c.A.size(), n = c.A[0].size();
    ASSERT_EQ(S.size(), n);
    auto w = [&](std::size_t k, std::size_t i) { return seq_record(W[k]).items[i].float_value(); };
    auto v = [&](std::size_t k, std::size_t j) { return seq_record(V[k]).items[j].float_value(); };
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_NEAR(S[k].float_value(), c.singular_values[k], 1e-14 * std::max(1.0, c.singular_values[0]));
      if (k + 1 < n) {
        EXPECT_GE(S[k].float_value(), S[k + 1].float_value());
      }
    }
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        double rebuilt = 0.0;
        for (std::size_t k = 0; k < n; ++k) rebuilt += S[k].float_value() * w(k, i) * v(k, j);
        EXPECT_NEAR(rebuilt, c.A[i][j], 1e-14);
      }
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t l = 0; l < n; ++l) {
        double dot_v = 0.0;
        for (std::size_t j = 0; j < n; ++j) dot_v += v(k, j) * v(l, j);
        EXPECT_NEAR(dot_v, k == l ? 1.0 : 0.0, 1e-14);
      }
  }
}

// The kernel decomposes A times the power of two that brings its largest entry into [0.5, 1). Every
// step commutes exactly with that scaling, so A and A times 2^600 or 2^-600 give the same W and V bits
// and singular values that differ by exactly the power: the decomposition of an ordinary matrix is
// what it was before the scaling, and one at the ends of the range is the same decomposition.
TEST(JacobiSvdTest, ScaledByAPowerOfTwoExactly) {
  const std::vector<std::vector<double>> cases[] = {
      {{3, 0}, {4, 5}},
      {{1, 2}, {3, 4}, {5, 6}},
      {{1, 0.5, 1 / 3.0, 0.25},
       {0.5, 1 / 3.0, 0.25, 0.2},
       {1 / 3.0, 0.25, 0.2, 1 / 6.0},
       {0.25, 0.2, 1 / 6.0, 1 / 7.0}},
  };
  for (const auto& A : cases) {
    auto plain = la_jacobi_svd_scaled(float_matrix(A));
    ASSERT_TRUE(plain);
    for (int shift : {600, -600, 1000, -1000}) {
      std::vector<std::vector<double>> scaled = A;
      for (auto& row : scaled)
        for (double& x : row) x = std::ldexp(x, shift);
      auto got = la_jacobi_svd_scaled(float_matrix(scaled));
      ASSERT_TRUE(got);
      EXPECT_EQ(got->exponent, plain->exponent + shift);
      EXPECT_TRUE(identical(got->S, plain->S)) << shift;
      EXPECT_TRUE(identical(got->W, plain->W)) << shift;
      EXPECT_TRUE(identical(got->V, plain->V)) << shift;
    }
  }
  // [[3, 0], [4, 5]] is decomposed as A / 8; la_jacobi_svd multiplies its values back.
  auto worked = la_jacobi_svd_scaled(float_matrix({{3, 0}, {4, 5}}));
  ASSERT_TRUE(worked);
  EXPECT_EQ(worked->exponent, 3);
  EXPECT_TRUE(matches(la_jacobi_svd(float_matrix({{3, 0}, {4, 5}})),
                      ok(svd(worked->W, float_list({6.708203932499369, 2.2360679774997894}), worked->V))));
}

TEST(JacobiSvdTest, SmallColumnsAtTheEndOfTheRange) {
  auto values = [](const std::vector<std::vector<double>>& A, bool resolve) -> std::vector<double> {
    auto got = la_jacobi_svd_scaled(float_matrix(A), resolve);
    EXPECT_TRUE(got);
    if (!got) return {};
    std::vector<double> out;
    for (const Value& s : seq_record(got->S).items) out.push_back(std::ldexp(s.float_value(), got->exponent));
    return out;
  };
  // Two columns near 1e-100 beside one of 1: their squared lengths are normal, their product is not,
  // and the bound tau sqrt(alpha beta) was 0: the pair was rotated until the sweeps ran out.
  const std::vector<std::vector<double>> underflowing_product{{1, 0, 0}, {0, 3e-100, 1e-100}, {0, 1e-100, 2e-100}};
  for (bool resolve : {false, true}) {
    const auto s = values(underflowing_product, resolve);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], 1.0);
    EXPECT_NEAR(s[1], 3.618033988749895e-100, 1e-114);  // (5 + sqrt(5)) / 2 1e-100
    EXPECT_NEAR(s[2], 1.381966011250105e-100, 1e-114);
  }
  // A column whose squares vanish beside the other: kept at its own scale, in both modes, so the
  // nonsingular matrix has sigma_min = det / sigma_max = 1e-170 / 5 (it came out as 0.0 by default).
  const std::vector<std::vector<double>> tiny_column{{1e-170, 3}, {1e-170, 4}};
  for (bool resolve : {false, true}) {
    const auto resolved = values(tiny_column, resolve);
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_NEAR(resolved[0], 5.0, 1e-15);
    EXPECT_NEAR(resolved[1], 2e-171, 1e-185);
  }
  // Rank deficient in exact arithmetic: the residue column stays at 0.0 by default.
  EXPECT_EQ(values({{0, 1, 2}, {2, -1, 2}, {0, 1, 2}}, false),
            (std::vector<double>{3.711064789606719, 2.286481604417852, 0.0}));
}

}  // namespace
}  // namespace kernels_svd_test
}  // namespace qv::la
