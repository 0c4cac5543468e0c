// The real-rooted judges on a polynomial kept in divided coordinates give what the undivided
// polynomial gives: the same root counts at interval ends on, beside and between roots (where the
// short dyadic bounds disagree and the exact end decides), and the same refined claims.
#include "exact/real_rooted_spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_polynomial_test_support.hpp"
#include "kernel_test_support.hpp"
#include "exact/exact_polynomial.hpp"
#include "py/convert.hpp"

namespace qv::la {
namespace real_rooted_spectrum_test {
namespace {

using py::Rational;

// The monic polynomial with the given roots, lowest coefficient first.
std::vector<Rational> with_roots(const std::vector<Rational>& roots) { return test::from_roots(Rational(1), roots); }

// The same roots as a polynomial on its own (exponent 0) and divided by 10^e.
struct Pair {
  RealRootedPolynomial undivided;
  RealRootedPolynomial divided;
};

Pair pair_of(const std::vector<Rational>& divided_roots, int e) {
  std::vector<Rational> roots;
  for (const Rational& r : divided_roots) roots.push_back(r * la_exact_power_of_ten(e));
  Pair out{la_real_rooted(with_roots(roots)), la_real_rooted(with_roots(divided_roots))};
  out.divided.exponent = e;
  return out;
}

Rational exact(double x) { return *py::float_as_ratio(x); }

TEST(RealRootedSpectrum, DividedPolynomialCountsAsTheUndivided) {
  // Roots 1/3 (no dyadic: the bounds on an end placed at it straddle it), 2 twice and 5, times
  // 10^e; ends on each root, 2^-70 beside it, and between roots.
  const Rational third = Rational(1) / Rational(3);
  const std::vector<Rational> roots{third, Rational(2), Rational(2), Rational(5)};
  const Rational near = exact(0x1p-70);
  struct End {
    const char* name;
    Rational at;
  };
  const std::vector<End> ends{
      {"0", Rational(0)},
      {"1/3", third},
      {"below 1/3", third * (Rational(1) - near)},
      {"above 1/3", third * (Rational(1) + near)},
      {"2", Rational(2)},
      {"below 2", Rational(2) * (Rational(1) - near)},
      {"above 2", Rational(2) * (Rational(1) + near)},
      {"1", Rational(1)},
      {"5", Rational(5)},
      {"beyond 5", Rational(6)},
  };
  for (int e : {-300, -1, 7, 300}) {
    const Pair p = pair_of(roots, e);
    const Rational scale = la_exact_power_of_ten(e);
    for (const End& lo : ends)
      for (const End& hi : ends) {
        if (compare(lo.at, hi.at) > 0) continue;
        SCOPED_TRACE(std::string("10^") + std::to_string(e) + " [" + lo.name + ", " + hi.name + "]");
        const Rational a = lo.at * scale;
        const Rational b = hi.at * scale;
        int want = 0;
        for (const Rational& r : roots) want += compare(lo.at, r) <= 0 && compare(r, hi.at) <= 0 ? 1 : 0;
        EXPECT_EQ(la_count_roots_between(p.undivided, a, b), want);
        EXPECT_EQ(la_count_roots_between(p.divided, a, b), want);
      }
  }
}

TEST(RealRootedSpectrum, DividedPolynomialRefinesAsTheUndivided) {
  // Eigenvalues, and singular values (the squares are the roots), with clusters, a double value
  // and zeros, at scales whose floats are normal and subnormal; claims off by a few units in
  // their last place and by 1e-12 of themselves.
  struct Case {
    const char* name;
    std::vector<double> values;  // times 10^e
    bool squares;
  };
  const std::vector<Case> cases{
      {"simple", {1.25, 2.5, 7.0}, false},
      {"of both signs", {-3.0, 0.5, 4.0}, false},
      {"a cluster", {1.0, 1.0 + 0x1p-30, 3.0}, false},
      {"a double value", {2.0, 2.0, 6.0}, false},
      {"singular values", {7.0, 2.5, 1.25}, true},
      {"with zeros", {3.0, 1.5, 0.0, 0.0}, true},
  };
  for (int e : {-310, -300, -150, 150, 300}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " times 10^" + std::to_string(e));
      const Rational scale = la_exact_power_of_ten(e);
      std::vector<Rational> divided_roots;
      for (double v : c.values) divided_roots.push_back(c.squares ? exact(v) * exact(v) : exact(v));
      const Pair p = pair_of(divided_roots, c.squares ? 2 * e : e);
      // The claims: each value's float, that float three units lower, and 1e-12 of itself off.
      for (int variant = 0; variant < 3; ++variant) {
        std::vector<double> claims;
        for (double v : c.values) {
          double x = (exact(v) * scale).to_double();
          if (variant == 1)
            for (int k = 0; k < 3; ++k) x = std::nextafter(x, 0.0);
          if (variant == 2) x *= 1.0 + 1e-12;
          claims.push_back(x);
        }
        const bool descending = c.squares;
        EXPECT_EQ(la_refined_claims(p.divided, claims, c.squares, descending),
                  la_refined_claims(p.undivided, claims, c.squares, descending));
        for (double band : {kClaimBand, kLastPlaceBand})
          EXPECT_EQ(la_claims_hold(p.divided, claims, band, c.squares),
                    la_claims_hold(p.undivided, claims, band, c.squares));
      }
    }
  }
}

// The double nearest an exact value (ties to even), as a fraction and an exponent.
ScaledDouble nearest(const Rational& r) {
  return r.is_zero() ? ScaledDouble{} : la_fraction_and_exponent(r.to_double());
}

TEST(RealRootedSpectrum, NearestRootsAreTheFloatsNearestTheRoots) {
  // Roots with multiplicities, roots that round to one float, a root on a tie between two floats
  // (ties to even), roots of both signs and zeros, roots below the subnormals (vanished) and beyond
  // the normal range's bottom; in the divided coordinates of 10^e as well.
  const Rational one(1);
  const Rational tie = one + exact(0x1p-53);             // half-way from 1 to its successor: 1
  const Rational odd_tie = one + exact(0x1p-53) * Rational(3);  // half-way from 1 + 2^-52 up: 1 + 2^-51
  const Rational third = one / Rational(3);
  const Rational tiny = la_exact_power_of_two(-1076);   // below half the smallest subnormal: vanishes
  struct Case {
    const char* name;
    std::vector<Rational> roots;  // ascending
    bool squares;
    std::size_t vanished;
  };
  const std::vector<Case> cases{
      {"a triple root", {third, third, third}, false, 0},
      {"roots apart by less than a unit", {one, one + exact(0x1p-60)}, false, 0},
      {"ties to even", {tie, odd_tie}, false, 0},
      {"both signs and zeros", {-Rational(5) / Rational(7), Rational(0), Rational(0), Rational(9) / Rational(8)}, false, 0},
      {"a subnormal root", {exact(0x1p-1060) * third, Rational(2)}, false, 0},
      {"a vanished root", {-tiny, Rational(3)}, false, 1},
      {"singular values", {Rational(0), third * third, Rational(4)}, true, 0},
  };
  for (int e : {0, -250, 250}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " times 10^" + std::to_string(e));
      const Rational scale = la_exact_power_of_ten(e);
      std::vector<Rational> roots;
      for (const Rational& r : c.roots) roots.push_back(r * scale);
      const Pair p = pair_of(c.roots, e);
      // Subnormal floats only at scale 1: elsewhere every value keeps its 53 bits.
      for (const RealRootedPolynomial* q : {&p.undivided, &p.divided}) {
        const NearestRoots found =
            la_nearest_roots(*q, c.squares, e == 0 ? std::optional<int>(-1074) : std::nullopt);
        ASSERT_EQ(found.values.size(), roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) {
          const Rational& want = roots[i];
          if (c.squares) {
            // The square roots of the roots given as squares: 0, 1/3, 2 times 10^(e/2) for even e.
            const Rational root = i == 0 ? Rational(0) : (i == 1 ? third : Rational(2));
            const Rational value = root * la_exact_power_of_ten(e / 2);
            EXPECT_EQ(found.values[i], nearest(value)) << i;
            continue;
          }
          if (e == 0 && c.vanished > 0 && i == 0) {
            EXPECT_EQ(found.values[i].fraction, 0.0);
            continue;
          }
          const ScaledDouble got = found.values[i];
          const Rational value = exact(got.fraction) * la_exact_power_of_two(got.exponent);
          if (e == 0 && c.name == std::string("a subnormal root") && i == 0)
            EXPECT_EQ(la_times_power_of_two(got.fraction, got.exponent), want.to_double());
          else if (e == 0 || want.sign() == 0)
            EXPECT_EQ(value.to_double(), want.to_double()) << i;
          else
            EXPECT_LE(compare((value - want).abs() / want.abs(), exact(0x1p-53)), 0) << i;
        }
        EXPECT_EQ(found.vanished, e == 0 ? c.vanished : 0);
        if (e == 0 && c.vanished > 0) {
          EXPECT_EQ(found.vanished_order, -324);  // 2^-1076 is 1.2e-324
        }
      }
    }
  }
}

// The 64-bit words of all the coefficients: what every count and Newton step on p multiplies by.
std::size_t words_of(const RealRootedPolynomial& p) {
  std::size_t words = 0;
  for (const py::Mpz& c : p.coefficients) words += mpz_size(c.get());
  return words;
}

TEST(RealRootedSpectrum, ScaledMatrixKeepsTheUnscaledCoefficients) {
  // A 6 x 6 symmetric matrix of three-decimal entries and a 6 x 4 one, unscaled and times 10^e: the
  // polynomial of the scaled matrix must be as short as the unscaled one's (its exponent carries
  // the scale), else its powers of ten cost every judge thousands of digits.
  auto entry = [](int i, int j) {
    const int a = i < j ? i : j;
    const int b = i < j ? j : i;
    return (i == j ? 9.0 : 0.0) + ((7 * a * a + 5 * b * b + 3 * a * b + 1) % 11 - 5) + 0.123 * ((a + 2 * b) % 7);
  };
  auto matrix = [&](int rows, int columns, int e) {
    std::vector<std::vector<double>> m(rows, std::vector<double>(columns));
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) m[i][j] = std::stod(std::to_string(entry(i, j)) + "e" + std::to_string(e));
    return float_matrix(m);
  };
  for (bool gram : {false, true}) {
    const int columns = gram ? 4 : 6;
    auto polynomial = [&](int e) {
      return gram ? la_gram_spectrum_polynomial(matrix(6, columns, e)) : la_symmetric_spectrum_polynomial(matrix(6, 6, e));
    };
    const auto plain = polynomial(0);
    ASSERT_TRUE(plain.has_value());
    for (int e : {-300, -150, 150, 300}) {
      SCOPED_TRACE(std::string(gram ? "Gram" : "symmetric") + " times 10^" + std::to_string(e));
      const auto scaled = polynomial(e);
      ASSERT_TRUE(scaled.has_value());
      EXPECT_EQ(scaled->coefficients.size(), plain->coefficients.size());
      EXPECT_LE(words_of(*scaled), 2 * words_of(*plain));
    }
  }
}

}  // namespace
}  // namespace real_rooted_spectrum_test
}  // namespace qv::la
