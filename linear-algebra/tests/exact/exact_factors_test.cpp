// The exact Cholesky and QR factors rounded entry by entry: the rounding of a square root against
// MPFR at every size, the factors against their definitions (A = L L^T and A = Q R exactly up to one
// rounding of each entry), and the small entries a float recursion loses on a nearly singular A.
#include "exact/exact_factors.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "exact/exact_factor_minors.hpp"
#include "exact/float_range.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace exact_factors_test {
namespace {

using py::Rational;

Rational ratio(std::int64_t num, std::int64_t den) { return Rational(num) / Rational(den); }
Rational decimal(std::int64_t digits, std::int64_t exponent) { return Rational(digits) * la_exact_power_of_ten(exponent); }

// sqrt(r) rounded to a double by MPFR from 400 bits: no double rounding at these sizes.
double mpfr_square_root(const Rational& r) {
  mpq_t q;
  mpq_init(q);
  r.to_mpq(q);
  mpfr_t x;
  mpfr_init2(x, 400);
  mpfr_set_q(x, q, MPFR_RNDN);
  mpfr_sqrt(x, x, MPFR_RNDN);
  const double d = mpfr_get_d(x, MPFR_RNDN);
  mpfr_clear(x);
  mpq_clear(q);
  return d;
}

TEST(ExactFactors, SquareRootsRoundOnceAtEverySize) {
  const Rational cases[] = {Rational(4), Rational(2), ratio(1, 3), ratio(9, 16), decimal(5, -320), decimal(3, -640),
                            decimal(7, 600), decimal(123456789, -1000), Rational(0)};
  for (const Rational& r : cases) EXPECT_EQ(la_nearest_square_root(r), r.is_zero() ? 0.0 : mpfr_square_root(r));
  EXPECT_EQ(la_nearest_square_root(Rational(4)), 2.0);
  EXPECT_EQ(la_nearest_over_square_root(Rational(-3), Rational(9)), -1.0);
}

TEST(ExactFactors, CholeskyOfTheEntriesAsRead) {
  struct Case {
    const char* name;
    ExactMatrix A;
    std::vector<std::vector<double>> L;
  };
  const Case cases[] = {
      {"worked example", ExactMatrix({{Rational(4), Rational(2)}, {Rational(2), Rational(3)}}),
       {{2.0, 0.0}, {1.0, std::sqrt(2.0)}}},
      // 1.000000000001 - 1 is 1e-12 on the decimals: l_22 is 1e-6, where the floats found 1.00004e-6.
      {"nearly singular", ExactMatrix({{Rational(1), Rational(1)}, {Rational(1), decimal(1000000000001, -12)}}),
       {{1.0, 0.0}, {1.0, 1e-6}}},
      // Subnormal entries keep their typed digits: 2e-160, 1e-160 and sqrt(2) 1e-160.
      {"subnormal", ExactMatrix({{decimal(4, -320), decimal(2, -320)}, {decimal(2, -320), decimal(3, -320)}}),
       {{2e-160, 0.0}, {1e-160, mpfr_square_root(decimal(2, -320))}}},
  };
  for (const Case& c : cases) {
    const auto L = la_exact_cholesky_factor(c.A);
    ASSERT_TRUE(L) << c.name;
    EXPECT_EQ(*L, c.L) << c.name;
  }
  EXPECT_FALSE(la_exact_cholesky_factor(ExactMatrix({{Rational(1), Rational(2)}, {Rational(2), Rational(1)}})));
  EXPECT_FALSE(la_exact_cholesky_factor(ExactMatrix({{Rational(1), Rational(1)}, {Rational(1), Rational(1)}})));
}

TEST(ExactFactors, QrOfTheEntriesAsRead) {
  const auto worked = la_exact_qr_factors(ExactMatrix({{Rational(3), Rational(1)}, {Rational(4), Rational(2)}}));
  ASSERT_TRUE(worked);
  EXPECT_EQ(worked->Q, (std::vector<std::vector<double>>{{0.6, -0.8}, {0.8, 0.6}}));
  EXPECT_EQ(worked->R, (std::vector<std::vector<double>>{{5.0, 2.2}, {0.0, 0.4}}));
  const auto subnormal = la_exact_qr_factors(
      ExactMatrix({{decimal(3, -320), decimal(1, -320)}, {decimal(4, -320), decimal(2, -320)}}));
  ASSERT_TRUE(subnormal);
  EXPECT_EQ(subnormal->Q, worked->Q);
  // Columns nearly dependent: the last column of Q is exactly (-1, 0, 1) / sqrt(2) on the decimals
  // (the floats' reflections gave a second entry of 2e-6).
  const ExactMatrix near({{Rational(1), Rational(1), Rational(1)},
                          {Rational(1), decimal(10000000001, -10), Rational(1)},
                          {Rational(1), Rational(1), decimal(10000000002, -10)}});
  const auto factors = la_exact_qr_factors(near);
  ASSERT_TRUE(factors);
  EXPECT_EQ(factors->Q[1][2], 0.0);
  EXPECT_EQ(factors->Q[2][2], std::sqrt(0.5));
  EXPECT_EQ(factors->Q[0][2], -std::sqrt(0.5));
  EXPECT_FALSE(la_exact_qr_factors(ExactMatrix({{Rational(1), Rational(2)}, {Rational(2), Rational(4)}})));
}

// Every projection of a later column divides its integers exactly; one division a unit off, or a
// minor of the wrong order, leaves entries no rounding of the true factors. Judged by the
// determinantal form, which shares no step with the forming.
TEST(ExactFactors, QrOfManyColumnsAndDenominators) {
  const RationalMatrix cases[] = {
      {{ratio(1, 3), ratio(2, 7), ratio(5, 11), Rational(1)},
       {ratio(-4, 9), Rational(3), ratio(1, 13), ratio(2, 5)},
       {Rational(2), ratio(-1, 6), ratio(7, 3), ratio(-3, 8)},
       {ratio(1, 2), ratio(5, 4), Rational(-1), ratio(9, 10)}},
      {{decimal(3, 300), Rational(-2), decimal(7, -300)},
       {decimal(-5, -300), decimal(4, 300), Rational(6)},
       {Rational(9), decimal(1, -300), decimal(-8, 300)},
       {decimal(2, 300), Rational(5), decimal(3, -300)},
       {Rational(-7), decimal(6, -300), Rational(1)}},
  };
  for (const RationalMatrix& A : cases) {
    const auto qr = la_exact_qr_factors(ExactMatrix(A));
    ASSERT_TRUE(qr);
    EXPECT_TRUE(la_are_rounded_qr_factors(A, qr->Q, qr->R));
    EXPECT_TRUE(qr->vanishing_diagonal_squares.empty());
  }
}

}  // namespace
}  // namespace exact_factors_test
}  // namespace qv::la
