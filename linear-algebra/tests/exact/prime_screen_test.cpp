// The screen modulo primes says "no common factor" only where there is none over the rationals,
// and says nothing where every prime divides the resultant, a denominator or a leading
// coefficient; the gcd it shortens is the gcd of the remainder sequence either way.
#include "exact/prime_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace prime_screen_test {
namespace {

using py::Rational;

Rational integer(std::uint64_t x) {
  py::Mpz z;
  mpz_set_ui(z.get(), x);
  return Rational::from_mpz(z.get());
}

TEST(PrimeScreen, ClaimsNoCommonFactorOnlyWhereThereIsNone) {
  const auto& fields = la_screen_fields();
  ASSERT_EQ(fields.size(), 3u);
  Rational all_three(1);
  for (const PrimeField& f : fields) all_three = all_three * integer(f.q);
  const Rational first = integer(fields[0].q);
  struct Case {
    const char* name;
    ExactPolynomial a, b;
    bool screened;
    ExactPolynomial gcd;
  };
  const Rational zero(0), one(1);
  const Case cases[] = {
      // x - 2^61 + 1 and x share the root 0 modulo 2^61 - 1 only: the other primes tell them apart.
      {"a root one prime makes common", {-first, one}, {zero, one}, true, {one}},
      // x - q1 q2 q3 and x: every prime sees the common root 0, and the exact sequence decides.
      {"a root every prime makes common", {-all_three, one}, {zero, one}, false, {one}},
      // (x - 1)(x - 2) and (x - 1)(x + 5).
      {"a true common factor", {Rational(2), Rational(-3), one}, {Rational(-5), Rational(4), one}, false,
       {Rational(-1), one}},
      // x - 1 / (2^61 - 1) and x + 1: that prime's residues are not read.
      {"a denominator of one prime", {-(one / first), one}, {one, one}, true, {one}},
      // (2^61 - 1) x + 1 and x: that prime loses the degree of the first.
      {"a leading coefficient of one prime", {one, first}, {zero, one}, true, {one}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(la_poly_coprime_screened(c.a, c.b), c.screened) << c.name;
    EXPECT_TRUE(la_poly_gcd(c.a, c.b) == c.gcd) << c.name;
  }
}

TEST(PrimeScreen, CharacteristicResiduesAreTheDeterminant) {
  // [[2, 1], [1, 3]]: x^2 - 5x + 5; [[0, 1, 0], [0, 0, 1], [6, -11, 6]]: x^3 - 6x^2 + 11x - 6.
  const PrimeField& f = la_screen_fields()[0];
  const auto minus = [&](std::uint64_t x) { return f.sub(0, x); };
  EXPECT_EQ(la_characteristic_residues({{2, 1}, {1, 3}}, f), (ResiduePolynomial{1, minus(5), 5}));
  EXPECT_EQ(la_characteristic_residues({{0, 1, 0}, {0, 0, 1}, {6, minus(11), 6}}, f),
            (ResiduePolynomial{1, minus(6), 11, minus(6)}));
}

}  // namespace
}  // namespace prime_screen_test
}  // namespace qv::la
