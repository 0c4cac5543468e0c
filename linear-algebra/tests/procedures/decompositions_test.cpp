// The LU and Cholesky capabilities on matrices scaled by powers of ten, B D and D B D, run as the
// dispatcher runs them: every answer is right by the exact measure of its invariance, or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "py/work.hpp"
#include "reading/readers.hpp"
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

// The steps `run` adds to the work counter.
template <class Run>
std::uint64_t steps_of(Run run) {
  const std::uint64_t before = py::work_steps();
  run();
  return py::work_steps() - before;
}

// The steps of reading A as the Cholesky compute reads it (the symmetric reader, then the exact
// copy): the reader's own count, which the table below adds to the factorisation's.
std::uint64_t symmetric_reading_steps(const InputMatrix& A) {
  const py::Value input = py::py_from_input(py::TypedInput{A});
  return steps_of([&] {
    auto read = la_read_symmetric_matrix(input, py::make_str("A"));
    ASSERT_TRUE(read);
    ASSERT_TRUE(la_make_exact_matrix(*read));
  });
}

// The Cholesky compute counts the leading minors' determinants (Gaussian elimination on fractions:
// per column c of a k x k block, k - 1 - c pivot comparisons, the product of the pivots and c + 1,
// one division per row below and a product and a difference per entry of a row not already 0), one
// comparison of each minor with 0, and the recursion: one subtraction per pivot and, per entry
// below it, one product per earlier column, a subtraction and a division. A pivot that the floats
// lose to rounding (0.0 at the second column here) is formed exactly, and counted as the recursion.
TEST(Decompositions, CholeskyCountsTheMinorsAndTheRecursionAsDefined) {
  struct Case {
    const char* name;
    InputMatrix A;
    std::uint64_t minors;
    std::uint64_t recursion;
    bool solved;
  };
  const Case cases[] = {
      {"the worked example", {{4, 2}, {2, 3}}, (2 + 1) + (10 + 1), 3 + 1, true},
      {"a diagonal, whose rows below are left alone", {{2, 0}, {0, 3}}, (2 + 1) + (6 + 1), 3 + 1, true},
      {"a 3 x 3 factored exactly in floats", {{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}},
       (2 + 1) + (10 + 1) + (28 + 1), 5 + 4 + 1, true},
      {"a pivot cancelled to 0 in floats",
       {{0.2958579881656805, -0.7100591715976331, 0}, {-0.7100591715976331, 1.7041420118343196, 0}, {0, 0, 1}},
       (2 + 1) + (10 + 1) + (18 + 1), 5 + 4 + 1, true},
      {"refused at its second minor", {{1, 2}, {2, 1}}, (2 + 1) + (10 + 1), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t reading = symmetric_reading_steps(c.A);
    const py::Value input = py::py_from_input(py::TypedInput{c.A});
    py::PyResult computed;
    const std::uint64_t steps = steps_of([&] { computed = la_cholesky_compute(std::span<const py::Value>(&input, 1)); });
    EXPECT_EQ(computed.has_value(), c.solved);
    EXPECT_EQ(steps, reading + c.minors + c.recursion);
  }
}

// The polar compute counts the exact determinant, the decomposition and the products U = W V^T
// (n^3 products), P = V S V^T (2 n^3) and its symmetrisation (a sum and a division per entry), on
// every route: an exactly symmetric positive definite A answers U = I and P = A, and those steps
// are still the ones counted.
TEST(Decompositions, PolarCountsTheDeterminantTheDecompositionAndTheProducts) {
  struct Case {
    const char* name;
    InputMatrix A;
    std::uint64_t determinant;
  };
  const Case cases[] = {
      {"a diagonal, symmetric positive definite", {{2, 0}, {0, 3}}, 6},
      {"symmetric positive definite", {{2, 1}, {1, 3}}, 10},
      {"a rotation and a stretch, whose row below is already 0 once exchanged", {{0, -2}, {1, 0}}, 6},
      {"a 3 x 3", {{1, 2, 0}, {0, 1, 3}, {4, 0, 1}}, 8 + 4 + 2 + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const py::Value input = py::py_from_input(py::TypedInput{c.A});
    const std::uint64_t reading = steps_of([&] {
      auto read = la_read_matrix(input, py::make_str("A"), py::Value::boolean(true), py::Value::none(),
                                 py::Value::none(), py::Value::int64(10));
      ASSERT_TRUE(read);
      ASSERT_TRUE(la_make_exact_matrix(*read));
    });
    const std::uint64_t decomposition = steps_of([&] { ASSERT_TRUE(la_jacobi_svd_scaled(input, true)); });
    const std::uint64_t n = c.A.size();
    py::PyResult computed;
    const std::uint64_t steps =
        steps_of([&] { computed = la_polar_decomposition_compute(std::span<const py::Value>(&input, 1)); });
    ASSERT_TRUE(computed);
    EXPECT_EQ(steps, reading + c.determinant + decomposition + 3 * n * n * n + 2 * n * n);
  }
}

}  // namespace
}  // namespace decompositions_test
}  // namespace qv::la::test
