// The exact spectra a memo in use serves again: a Gram polynomial shared only by matrices that are
// reorderings of one another (the rows in any order, the columns reversed), never by a matrix that
// merely looks alike; and right singular vectors asked again charge, and stop under a limit, as
// vectors made afresh do.
#include "exact/request_memo.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel_test_support.hpp"
#include "exact/exact_matrix.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/kernels_svd_exact.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/exact.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace request_memo_test {
namespace {

using Matrix = std::vector<std::vector<double>>;
using py::Rational;

TEST(RequestMemo, AGramPolynomialIsSharedOnlyByReorderedMatrices) {
  // Asked in this order under one memo, each polynomial must be the one made with no memo in use:
  // the reorderings are served from the first, and the look-alikes (one row reversed, two columns
  // swapped, the transpose, an entry changed in its last place) must not be taken for it.
  const Matrix A{{1.5, -2, 7}, {0.25, 3, -1}, {4, 1e-3, 2}, {-6, 5, 0.5}};
  const Matrix wide{{1.5, 0.25, 4, -6}, {-2, 3, 1e-3, 5}, {7, -1, 2, 0.5}};
  struct Case {
    const char* name;
    Matrix M;
  };
  const std::vector<Case> cases{
      {"A", A},
      {"rows reordered", {A[2], A[0], A[3], A[1]}},
      {"columns reversed", {{7, -2, 1.5}, {-1, 3, 0.25}, {2, 1e-3, 4}, {0.5, 5, -6}}},
      {"rows reordered, columns reversed", {{0.5, 5, -6}, {7, -2, 1.5}, {2, 1e-3, 4}, {-1, 3, 0.25}}},
      {"one row reversed", {{7, -2, 1.5}, A[1], A[2], A[3]}},
      {"two columns swapped", {{-2, 1.5, 7}, {3, 0.25, -1}, {1e-3, 4, 2}, {5, -6, 0.5}}},
      {"transposed", wide},
      {"transposed, columns reversed", {{-6, 4, 0.25, 1.5}, {5, 1e-3, 3, -2}, {0.5, 2, -1, 7}}},
      {"one entry a unit in its last place off", {A[0], A[1], {4, 1.0000000000000002e-3, 2}, A[3]}},
  };
  std::vector<RealRootedPolynomial> fresh;
  for (const Case& c : cases) {
    auto p = la_gram_spectrum_polynomial(float_matrix(c.M));
    ASSERT_TRUE(p.has_value()) << c.name;
    fresh.push_back(std::move(*p));
  }
  RequestMemo memo;
  const RequestMemo::InUse in_use(memo);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    auto p = la_gram_spectrum_polynomial(float_matrix(cases[k].M));
    ASSERT_TRUE(p.has_value()) << cases[k].name;
    EXPECT_TRUE(*p == fresh[k]) << cases[k].name;
  }
  // Sanity: the look-alikes do have polynomials of their own.
  EXPECT_FALSE(fresh[4] == fresh[0]);
  EXPECT_FALSE(fresh[8] == fresh[0]);
}

// The same rows held at another power of ten are another polynomial (its coordinates are E / 10^q,
// its exponent 2q): the memo keys the polynomial by the rows and q together.
TEST(RequestMemo, AGramPolynomialIsKeptWithItsExponent) {
  const ExactMatrix E({{Rational(3) * la_exact_power_of_ten(40), Rational(1)}, {Rational(4), Rational(2)}});
  const ScaledExactMatrix at_order = la_scaled_exact_matrix(E);
  const ScaledExactMatrix unscaled(E, 0);
  ASSERT_NE(at_order.q(), 0);
  auto fresh_order = la_gram_spectrum_polynomial(at_order);
  auto fresh_unscaled = la_gram_spectrum_polynomial(unscaled);
  ASSERT_TRUE(fresh_order && fresh_unscaled);
  RequestMemo memo;
  const RequestMemo::InUse in_use(memo);
  for (const auto& [A, fresh] : {std::pair{&at_order, &*fresh_order}, std::pair{&unscaled, &*fresh_unscaled}}) {
    auto p = la_gram_spectrum_polynomial(*A);
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(*p == *fresh) << A->q();
    EXPECT_EQ(p->exponent, 2 * A->q());
  }
}

// The squares of A's `count` largest singular values, each of the double nearest sigma.
std::vector<Rational> exact_squares(const Matrix& A, std::size_t count) {
  auto sigma = la_exact_sigma(float_matrix(A));
  EXPECT_TRUE(sigma.has_value());
  std::vector<Rational> squares;
  for (std::size_t t = 0; sigma && t < count; ++t) {
    const Rational s = *py::float_as_ratio((*sigma)[t].fraction) * la_exact_power_of_two((*sigma)[t].exponent);
    squares.push_back(s * s);
  }
  return squares;
}

struct VectorsRun {
  std::optional<std::vector<std::vector<double>>> vectors;
  std::uint64_t steps;
  bool limit_hit;
};

// The right vectors under a work limit `budget` steps above the current count (none when absent).
VectorsRun right_vectors(const RationalMatrix& E, const std::vector<Rational>& shifts,
                         std::optional<std::uint64_t> budget) {
  const std::uint64_t start = py::work_steps();
  py::clear_work_limit_hit();
  if (budget) py::set_work_limit(start + *budget);
  auto found = la_exact_right_singular_vectors(E, shifts);
  py::set_work_limit(UINT64_MAX);
  VectorsRun out{found ? std::move(*found) : std::nullopt, py::work_steps() - start, py::work_limit_hit()};
  py::clear_work_limit_hit();
  return out;
}

TEST(RequestMemo, VectorsAskedAgainChargeAndStopAsFreshOnes) {
  // diag(3, 2, 1) turned a little, and its rows reordered (the same Gram matrix).
  const Matrix A{{3, 1e-3, 0}, {0, 2, 2e-3}, {1e-3, 0, 1}};
  auto E = la_exact_matrix_entries(float_matrix(A));
  ASSERT_TRUE(E.has_value());
  const RationalMatrix reordered{(*E)[2], (*E)[0], (*E)[1]};
  const std::vector<Rational> shifts = exact_squares(A, 2);
  const VectorsRun whole = right_vectors(*E, shifts, std::nullopt);
  ASSERT_TRUE(whole.vectors.has_value());
  ASSERT_GT(whole.steps, 2u);
  const std::uint64_t cuts[] = {0, 1, whole.steps / 2, whole.steps - 1, whole.steps};
  std::vector<VectorsRun> references;
  for (const std::uint64_t cut : cuts) references.push_back(right_vectors(*E, shifts, cut));
  RequestMemo memo;
  const RequestMemo::InUse in_use(memo);
  right_vectors(*E, shifts, std::nullopt);
  for (std::size_t k = 0; k < std::size(cuts); ++k) {
    SCOPED_TRACE("cut " + std::to_string(cuts[k]));
    const VectorsRun again = right_vectors(reordered, shifts, cuts[k]);
    EXPECT_EQ(again.vectors, references[k].vectors);
    EXPECT_EQ(again.steps, references[k].steps);
    EXPECT_EQ(again.limit_hit, references[k].limit_hit);
  }
  const VectorsRun unlimited = right_vectors(reordered, shifts, std::nullopt);
  EXPECT_EQ(unlimited.vectors, whole.vectors);
  EXPECT_EQ(unlimited.steps, whole.steps);
}

}  // namespace
}  // namespace request_memo_test
}  // namespace qv::la
