// The integer form of an exact polynomial, its content and primitive part, and its values at a
// dyadic point, for the operations that would otherwise reduce a fraction by a gcd at every step:
// for entries typed in decimals far from 1 the coefficients carry thousands of digits of powers of
// 5, and those gcds would be most of the cost. p becomes D p with integer coefficients (D > 0, the
// same roots), and a point (X + iY) / 2^S.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "py/exact.hpp"

namespace qv::la {

struct GaussianInteger {
  py::Mpz re;
  py::Mpz im;
};

// Rationals over one common denominator: `den` (at least 1) made the least common multiple of
// itself and the values' denominators, and the values times such a multiple as integers; the
// values held in place or borrowed by pointer.
void la_common_denominator(std::span<const py::Rational> values, py::Mpz& den);
void la_common_denominator(std::span<const py::Rational* const> values, py::Mpz& den);
IntegerPolynomial la_over_common_denominator(std::span<const py::Rational> values, const py::Mpz& den);
IntegerPolynomial la_over_common_denominator(std::span<const py::Rational* const> values, const py::Mpz& den);

// The integer form D p, D the least common denominator of p's coefficients.
IntegerPolynomial la_poly_integer_form(std::span<const py::Rational> p);
// The gcd of a's coefficients: positive, or 0 where every coefficient is 0.
py::Mpz la_poly_content(std::span<const py::Mpz> a);
// a over its content, a positive factor, so that its signs and roots are a's; a zero a as it is.
IntegerPolynomial la_poly_primitive_part(IntegerPolynomial a);
// The same for a content already found (la_poly_content of a).
IntegerPolynomial la_poly_divided_by_content(IntegerPolynomial a, const py::Mpz& content);
// The same primitive part, for an a whose content is likely a multiple of `likely` (> 0): where it
// divides every coefficient, the gcd is taken of the quotients, shorter by its length, and the gcd
// of two long integers of one length costs many times their product. A `likely` of 0 or 1, or one
// that does not divide a, leaves the plain primitive part.
IntegerPolynomial la_poly_primitive_part_trying(IntegerPolynomial a, const py::Mpz& likely);
// The same coefficients, one by one.
bool la_poly_equal(std::span<const py::Mpz> a, std::span<const py::Mpz> b);

// The point c as (X + iY) / 2^S with S >= least (and >= 0); nothing unless both parts are dyadic.
struct DyadicPoint {
  py::Mpz X;
  py::Mpz Y;
  std::int64_t S = 0;
};
std::optional<DyadicPoint> la_dyadic_point(const ComplexRational& c, std::int64_t least);

// The coefficients a_j of T(u) = sum_k P_k 2^(S (n - k)) (C + u)^k, C = X + iY: the Taylor expansion
// of 2^(S n) D p at the point, in integers (a_j = 2^(S (n - j)) D p^(j)(c) / j!).
std::vector<GaussianInteger> la_integer_taylor(const IntegerPolynomial& P, const DyadicPoint& c);

// a_0 and a_1 alone, by Horner's rule with the derivative.
std::pair<GaussianInteger, GaussianInteger> la_integer_value_and_slope(const IntegerPolynomial& P,
                                                                       const DyadicPoint& c);

bool la_is_zero(const GaussianInteger& z);

// The same at a real point u / d (d > 0, P not empty): V = d^m P(u / d) and S = d^(m-1) P'(u / d),
// m the degree, the integers la_integer_value_and_slope gives at (u + 0i) / 2^s where d = 2^s.
std::pair<py::Mpz, py::Mpz> la_integer_value_and_slope(const IntegerPolynomial& P, const py::Mpz& u,
                                                       const py::Mpz& d);

// One step of Newton's method on P from the real point u / d (d > 0): the point u / d - P / P' as
// numerator / (slope d), slope > 0, in the integers of la_integer_value_and_slope (numerator
// u S - V and slope S, both negated where S < 0); at a root (V = 0) only `at_root`, the point
// being where the iteration stays. Nothing where the slope is 0 away from a root.
struct IntegerNewtonStep {
  bool at_root = false;
  py::Mpz numerator;
  py::Mpz slope;
};
std::optional<IntegerNewtonStep> la_integer_newton_step(const IntegerPolynomial& P, const py::Mpz& u,
                                                        const py::Mpz& d);

// The integer nearest num / den (den > 0), a half rounded up: floor((2 num + den) / (2 den)).
py::Mpz la_nearest_integer(const py::Mpz& num, const py::Mpz& den);

// X / 2^S moved by Newton's method on P, rounded to the nearest integer over 2^S at each step, until
// a step moves it by at most one unit: a simple root near the start, to about S binary places.
// Nothing where a slope is 0 or the steps have not settled after `most_steps` (a start too far from
// its root for the precision asked).
std::optional<py::Mpz> la_integer_newton_settled(const IntegerPolynomial& P, py::Mpz X, std::int64_t S,
                                                 int most_steps);
// The sign of P at X / 2^S (S >= 0).
int la_integer_sign_at(const IntegerPolynomial& P, const py::Mpz& X, std::int64_t S);

// x moved by Newton's method on P, whose roots are those sought divided by 10^e, each step exact
// and each iterate rounded to a float, until an iterate repeats: a simple root near x to its last
// bit. At y = x / 10^e = u / d (d a power of two), with V = d^m P(y) and S = d^(m-1) P'(y) by
// Horner's rule in integers, the step from x is 10^e (u S - V) / (d S), rounded once: the fraction
// the step gives in rationals, whose rounding depends on its value alone, so every iterate is the
// same float, with no gcd reduced; and the point carries the power of ten once, where in x's
// coordinates every coefficient would carry it to its own power. Nothing where a step is undefined
// or leaves the floats, or the iterates have not settled after 64 steps (a start far from every
// root).
std::optional<double> la_integer_newton_refined_root(const IntegerPolynomial& P, int e, double x);

}  // namespace qv::la
