// Rounded Cholesky and QR factors judged by their determinantal form: the factors that the rational
// recursion forms pass, at every size and on nearly singular matrices, and one unit in the last
// place of any entry, either way, fails; so do factors of a matrix that has none.
#include "exact/exact_factor_minors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/exact_factors.hpp"
#include "exact/float_range.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace exact_factor_minors_test {
namespace {

using py::Rational;

// The value is exact where a float would round: decimal(1000000000001, -12) is 1 + 1e-12 to the
// last digit, and decimal(1, -200) is a true power of ten.
Rational decimal(std::int64_t digits, std::int64_t exponent) {
  return Rational(digits) * la_exact_power_of_ten(exponent);
}

// Every rows x columns matrix with one entry moved a unit in its last place up or down.
template <typename Judge>
void expect_every_unit_off_fails(const FloatRows& X, Judge judge, const std::string& name) {
  for (std::size_t i = 0; i < X.size(); ++i)
    for (std::size_t j = 0; j < X[i].size(); ++j)
      for (double toward : {HUGE_VAL, -HUGE_VAL}) {
        // A fresh copy for each move keeps a single entry wrong at a time, so no second error can
        // hide or cause the failure.
        FloatRows moved = X;
        moved[i][j] = std::nextafter(moved[i][j], toward);
        EXPECT_FALSE(judge(moved)) << name << ": entry " << i << ", " << j;
      }
}

// Scaling in rationals adds no rounding. A factor s multiplies the Cholesky factor by sqrt(s) and
// R by s, and leaves Q as it was: s = 1e-200 takes an entry 2 of L to 2e-100.
RationalMatrix scaled(const RationalMatrix& A, const Rational& s) {
  RationalMatrix out = A;
  for (auto& row : out)
    for (Rational& x : row) x = x * s;
  return out;
}

struct Case {
  const char* name;
  RationalMatrix A;
};

TEST(ExactFactorMinors, CholeskyFactorsRoundedOncePassAndNoOther) {
  // The third matrix is close to 50/169, -120/169 and 288/169, where 50 * 288 = 120^2. Its leading
  // 2 x 2 determinant is only about 1.2e-16, left by the rounding of the decimals, yet positive,
  // so a factor exists.
  const Case cases[] = {
      {"worked example", {{Rational(4), Rational(2)}, {Rational(2), Rational(3)}}},
      {"1 + 1e-12", {{Rational(1), Rational(1)}, {Rational(1), decimal(1000000000001, -12)}}},
      {"pivot cancelled to 0 in floats",
       {{decimal(2958579881656805, -16), decimal(-7100591715976331, -16), Rational(0)},
        {decimal(-7100591715976331, -16), decimal(17041420118343196, -16), Rational(0)},
        {Rational(0), Rational(0), Rational(1)}}},
      {"subnormal", {{decimal(4, -320), decimal(2, -320)}, {decimal(2, -320), decimal(3, -320)}}},
  };
  for (const Case& c : cases)
    for (const Rational& s : {decimal(1, -200), Rational(1), decimal(1, 200)}) {
      // The subnormal matrix keeps its own size: times 1e200 its entries would be near 1e-120,
      // well inside the normal floats.
      const RationalMatrix A = c.name == std::string("subnormal") ? c.A : scaled(c.A, s);
      const auto L = la_exact_cholesky_factor(ExactMatrix(A));
      ASSERT_TRUE(L) << c.name;
      EXPECT_TRUE(la_is_rounded_cholesky_factor(A, *L)) << c.name;
      // The entries above the diagonal are not the judge's: the check holds them to 0 itself.
      FloatRows lower_only = *L;
      expect_every_unit_off_fails(lower_only, [&](const FloatRows& M) {
        // A zero moved above the diagonal is turned down here, so the judge is asked only about
        // moves on or below it.
        for (std::size_t i = 0; i < M.size(); ++i)
          for (std::size_t j = i + 1; j < M.size(); ++j)
            if (M[i][j] != 0.0) return false;
        return la_is_rounded_cholesky_factor(A, M);
      }, c.name);
    }
  // The second pivot is 1 - 2 * 2 = -3, which has no real square root.
  const RationalMatrix indefinite{{Rational(1), Rational(2)}, {Rational(2), Rational(1)}};
  EXPECT_FALSE(la_is_rounded_cholesky_factor(indefinite, {{1.0, 0.0}, {2.0, 1.0}}));
  // The value 2 is right for sqrt(4), but the row has one column too many.
  EXPECT_FALSE(la_is_rounded_cholesky_factor({{Rational(4)}}, {{2.0, 0.0}}));
}

TEST(ExactFactorMinors, QrFactorsRoundedOncePassAndNoOther) {
  const Case cases[] = {
      {"worked example", {{Rational(3), Rational(1)}, {Rational(4), Rational(2)}}},
      {"tall", {{Rational(1), Rational(1)}, {Rational(1), Rational(0)}, {Rational(0), Rational(1)}}},
      {"columns 1e-9 from dependent",
       {{Rational(1), Rational(1), Rational(2)},
        {Rational(1), Rational(2), Rational(3)},
        {Rational(1), Rational(3), decimal(4000000001, -9)},
        {Rational(1), Rational(4), Rational(5)}}},
      {"columns 1e-300 and 1e300 apart",
       {{decimal(1, -300), decimal(3, 300)}, {decimal(2, -300), Rational(1)}}},
  };
  for (const Case& c : cases)
    for (const Rational& s : {decimal(1, -200), Rational(1), decimal(1, 200)}) {
      // Times 1e200 the entry 3e300 would give R an entry near 3e500, beyond the floats, so this
      // case stays unscaled.
      const RationalMatrix A = c.name == std::string("columns 1e-300 and 1e300 apart") ? c.A : scaled(c.A, s);
      const auto qr = la_exact_qr_factors(ExactMatrix(A));
      ASSERT_TRUE(qr) << c.name;
      EXPECT_TRUE(la_are_rounded_qr_factors(A, qr->Q, qr->R)) << c.name;
      expect_every_unit_off_fails(qr->Q, [&](const FloatRows& Q) { return la_are_rounded_qr_factors(A, Q, qr->R); },
                                  c.name + std::string(", Q"));
      FloatRows R = qr->R;
      // Only entries on and above the diagonal are moved. R is read as square, with as many
      // columns as rows, even for a tall A.
      for (std::size_t i = 0; i < R.size(); ++i)
        for (std::size_t j = i; j < R.size(); ++j)
          for (double toward : {HUGE_VAL, -HUGE_VAL}) {
            FloatRows moved = R;
            moved[i][j] = std::nextafter(moved[i][j], toward);
            EXPECT_FALSE(la_are_rounded_qr_factors(A, qr->Q, moved)) << c.name << ": R " << i << ", " << j;
          }
    }
  // The second column is twice the first, so R's last diagonal entry is 0 and the second column of
  // Q has no direction. The product still gives A up to rounding, so multiplying back would not be
  // enough to reject these factors.
  const RationalMatrix dependent{{Rational(1), Rational(2)}, {Rational(2), Rational(4)}};
  EXPECT_FALSE(la_are_rounded_qr_factors(dependent, {{0.4472135954999579, 0.0}, {0.8944271909999159, 0.0}},
                                         {{2.23606797749979, 4.47213595499958}, {0.0, 0.0}}));
}

}  // namespace
}  // namespace exact_factor_minors_test
}  // namespace qv::la
