// The LU and Cholesky capabilities on matrices scaled by powers of ten, B D and D B D, run as the
// dispatcher runs them: every answer is right by the exact measure of its invariance, or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "scaled_system_support.hpp"

namespace qv::la::test {
namespace decompositions_test {
namespace {

using py::InputMatrix;

const CapabilityUnderTest kLu{{"A"}, la_lu_decomposition_compute, la_lu_decomposition_check};
const CapabilityUnderTest kCholesky{{"A"}, la_cholesky_compute, la_cholesky_check};

// B + 10 I, B of entries in [-9, 9]: nonsingular and of moderate condition for these sizes.
std::vector<std::vector<int>> general_matrix(ScaleRandom& random, std::size_t n) {
  std::vector<std::vector<int>> B(n, std::vector<int>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) B[i][j] = random.between(-9, 9) + (i == j ? 10 : 0);
  return B;
}

// Partial pivoting compares entries of one column, so the factors of B D are those of B with U's
// columns scaled by D: P L U reproduces each column of A to 1e-10 of that column's norm.
TEST(Decompositions, LuOfColumnScaledMatricesIsRightColumnByColumn) {
  ScaleRandom random(11);
  for (int spread : {20, 50, 100, 150})
    for (int trial = 0; trial < 8; ++trial) {
      const std::size_t n = static_cast<std::size_t>(random.between(2, 7));
      const auto B = general_matrix(random, n);
      const std::vector<int> d = scale_exponents(random, n, spread);
      InputMatrix A(n, std::vector<double>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) A[i][j] = decimal(B[i][j], d[j]);
      SCOPED_TRACE("spread 1e" + std::to_string(spread) + ", trial " + std::to_string(trial));
      const pack::NativeResult result = run_capability(kLu, {{"A", A}});
      const auto* solved = std::get_if<pack::Solved>(&result);
      ASSERT_NE(solved, nullptr) << describe_outputs(result);
      EXPECT_LE(solved->residual, 1e-9);
      const auto P = json_matrix(*output_of(*solved, "P"));
      const auto L = json_matrix(*output_of(*solved, "L"));
      const auto U = json_matrix(*output_of(*solved, "U"));
      ASSERT_TRUE(P && L && U);
      const auto LU = exact_product(*L, *U);
      std::vector<std::vector<Rational>> PLU(n, std::vector<Rational>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
          for (std::size_t k = 0; k < n; ++k) PLU[i][j] = PLU[i][j] + exact((*P)[i][k]) * LU[k][j];
      EXPECT_TRUE(columns_within(PLU, A, 10'000'000'000)) << describe_outputs(result);
    }
}

// The Cholesky factor of D B D is D times that of B: L L^T reproduces every a_ij to 1e-10 of
// sqrt(a_ii a_jj).
TEST(Decompositions, CholeskyOfSymmetricallyScaledMatricesIsRightEntryByEntry) {
  ScaleRandom random(12);
  for (int spread : {20, 50, 100, 150})
    for (int trial = 0; trial < 8; ++trial) {
      const std::size_t n = static_cast<std::size_t>(random.between(2, 7));
      const auto B = definite_matrix(random, n);
      const std::vector<int> d = scale_exponents(random, n, spread);
      InputMatrix A(n, std::vector<double>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) A[i][j] = decimal(B[i][j], d[i] + d[j]);
      SCOPED_TRACE("spread 1e" + std::to_string(spread) + ", trial " + std::to_string(trial));
      const pack::NativeResult result = run_capability(kCholesky, {{"A", A}});
      const auto* solved = std::get_if<pack::Solved>(&result);
      ASSERT_NE(solved, nullptr) << describe_outputs(result);
      EXPECT_LE(solved->residual, 1e-9);
      const auto L = json_matrix(*output_of(*solved, "L"));
      ASSERT_TRUE(L);
      std::vector<std::vector<double>> T(n, std::vector<double>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) T[i][j] = (*L)[j][i];
      EXPECT_TRUE(symmetric_within(exact_product(*L, T), A, 10'000'000'000)) << describe_outputs(result);
    }
}

// A diagonal entry among the subnormals (or near the top of the range) is factored on D A D with
// the diagonal brought near 1: factored as it is, the terms l_ik l_jk of such a row are subnormals
// and the factor is wrong in its fifth digit, which the check measured on the same scale sees. The
// subnormal entries are scaled from their digits as read, so L L^T is held to those.
TEST(Decompositions, CholeskyOfADiagonalReachingTheSubnormals) {
  struct Case {
    const char* name;
    InputMatrix A;
  };
  const Case cases[] = {
      {"a subnormal diagonal entry among large ones",
       {{9e-224, 8e-272, -1e-15, -1e-269},
        {8e-272, 22e-320, -1e-63, -4e-317},
        {-1e-15, -1e-63, 6e194, 2e-60},
        {-1e-269, -4e-317, 2e-60, 8e-314}}},
      {"D B D with d = 1e-160, 1, 1e150", {{4e-320, 1e-160, 2e-10}, {1e-160, 3, 1e150}, {2e-10, 1e150, 5e300}}},
      {"a whole matrix of subnormals", {{4e-320, 2e-320}, {2e-320, 3e-320}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::NativeResult result = run_capability(kCholesky, {{"A", c.A}});
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr) << describe_outputs(result);
    EXPECT_LE(solved->residual, 1e-9);
    const auto L = json_matrix(*output_of(*solved, "L"));
    ASSERT_TRUE(L);
    const std::size_t n = c.A.size();
    std::vector<std::vector<double>> T(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) T[i][j] = (*L)[j][i];
    EXPECT_TRUE(symmetric_within(exact_product(*L, T), c.A, 10'000'000'000, true)) << describe_outputs(result);
  }
}

}  // namespace
}  // namespace decompositions_test
}  // namespace qv::la::test
