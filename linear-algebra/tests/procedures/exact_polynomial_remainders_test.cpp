// The integer remainder sequences against the rational ones they replace: the same monic gcd, and
// Sturm members that are positive multiples of the rational members (the same degree, the same
// monic polynomial and the same sign of the leading coefficient), on multiple roots, clusters far
// closer than the floats, a zero root, negative leading coefficients and coefficients far apart
// in size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exact_polynomial_test_support.hpp"
#include "procedures/exact_polynomial.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace exact_polynomial_remainders_test {
namespace {

using py::Rational;

using test::from_roots;
using test::power_of_ten;

TEST(ExactPolynomialRemainders, AgreeWithTheRationalSequences) {
  const Rational one(1), two(2), half = Rational(1) / Rational(2), third = Rational(1) / Rational(3);
  struct Case {
    const char* name;
    ExactPolynomial p;
  };
  const Case cases[] = {
      {"constant", {Rational(-3)}},
      {"linear", from_roots(Rational(-2), {third})},
      {"simple roots", from_roots(one, {Rational(-1), half, two})},
      {"a triple root beside a simple one", from_roots(Rational(7), {one, one, one, Rational(-2)})},
      {"two double roots, negative lead", from_roots(Rational(-5), {third, third, -half, -half})},
      {"a zero root", from_roots(one, {Rational(0), two, Rational(3)})},
      {"a pair 1e-200 apart", from_roots(one, {one, one + power_of_ten(-200), Rational(4)})},
      {"roots from 1 down to 1e-270",
       from_roots(Rational(3), {one, power_of_ten(-30), power_of_ten(-90) * third, power_of_ten(-180),
                                -power_of_ten(-270), power_of_ten(-270) * two})},
      {"no real roots: (x^2 + 1)(x^2 + 1e-100)",
       {power_of_ten(-100), Rational(0), one + power_of_ten(-100), Rational(0), one}},
      {"a double complex pair", {one, Rational(0), two, Rational(0), one}},
  };
  for (const Case& c : cases) {
    const ExactPolynomial dp = la_poly_derivative(c.p);
    EXPECT_TRUE(la_poly_gcd(c.p, dp) == la_poly_gcd_rational(c.p, dp)) << c.name;
    const std::vector<ExactPolynomial> fast = la_sturm_sequence(c.p);
    const std::vector<ExactPolynomial> reference = la_sturm_sequence_rational(c.p);
    ASSERT_EQ(fast.size(), reference.size()) << c.name;
    for (std::size_t k = 0; k < fast.size(); ++k) {
      ASSERT_EQ(fast[k].size(), reference[k].size()) << c.name << ", member " << k;
      if (fast[k].empty()) continue;
      EXPECT_EQ(fast[k].back().sign(), reference[k].back().sign()) << c.name << ", member " << k;
      EXPECT_TRUE(la_poly_monic(fast[k]) == la_poly_monic(reference[k])) << c.name << ", member " << k;
    }
  }
}

}  // namespace
}  // namespace exact_polynomial_remainders_test
}  // namespace qv::la
