// Exact polynomials for the tests of their root counts and refinement: built from their roots, and
// one table of them with multiple roots, clusters far closer than the floats, zero roots, no real
// roots and coefficients far apart in size.
#pragma once

#include <vector>

#include "exact/exact_polynomial.hpp"
#include "py/exact.hpp"

namespace qv::la::test {

using py::Rational;

// 10^k exactly, k of either sign.
inline Rational power_of_ten(int k) {
  py::Mpz p;
  mpz_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  if (k >= 0) return Rational::from_mpz(p.get());
  const py::Mpz one(1);
  return Rational::from_parts(one.get(), p.get());
}

// lead * prod (x - r) over the roots, lowest coefficient first.
inline ExactPolynomial from_roots(const Rational& lead, const std::vector<Rational>& roots) {
  ExactPolynomial p{lead};
  for (const Rational& r : roots) {
    ExactPolynomial next(p.size() + 1, Rational(0));
    for (std::size_t k = 0; k < p.size(); ++k) {
      next[k + 1] = next[k + 1] + p[k];
      next[k] = next[k] - r * p[k];
    }
    p = std::move(next);
  }
  return p;
}

struct PolynomialCase {
  const char* name;
  ExactPolynomial p;
};

inline std::vector<PolynomialCase> polynomial_cases() {
  const Rational one(1), two(2), half = Rational(1) / Rational(2), third = Rational(1) / Rational(3);
  return {
      {"constant", {Rational(-3)}},
      {"linear", from_roots(Rational(-2), {third})},
      {"simple roots", from_roots(one, {Rational(-1), half, two})},
      {"a triple root beside a simple one", from_roots(Rational(7), {one, one, one, Rational(-2)})},
      {"two double roots, negative lead", from_roots(Rational(-5), {third, third, -half, -half})},
      {"a zero root", from_roots(one, {Rational(0), two, Rational(3)})},
      {"a double zero root", from_roots(third, {Rational(0), Rational(0), -two})},
      {"a pair 1e-200 apart", from_roots(one, {one, one + power_of_ten(-200), Rational(4)})},
      {"roots from 1 down to 1e-270",
       from_roots(Rational(3), {one, power_of_ten(-30), power_of_ten(-90) * third, power_of_ten(-180),
                                -power_of_ten(-270), power_of_ten(-270) * two})},
      {"roots 1e-300 beside 1e300",
       from_roots(third, {power_of_ten(300) * third, -power_of_ten(-300), power_of_ten(-300) * two, one})},
      {"no real roots: (x^2 + 1)(x^2 + 1e-100)",
       {power_of_ten(-100), Rational(0), one + power_of_ten(-100), Rational(0), one}},
  };
}

}  // namespace qv::la::test
