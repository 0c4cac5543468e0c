// The integer form of an exact polynomial at a dyadic point, for the operations that would otherwise
// reduce a fraction by a gcd at every step: for entries typed in decimals far from 1 the coefficients
// carry thousands of digits of powers of 5, and those gcds would be most of the cost. p becomes D p
// with integer coefficients (D > 0, the same roots), and a point (X + iY) / 2^S.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "procedures/exact_polynomial.hpp"
#include "py/exact.hpp"

namespace qv::la {

struct GaussianInteger {
  py::Mpz re;
  py::Mpz im;
};

// The integer coefficients D p_k for the least common denominator D of p's coefficients.
std::vector<py::Mpz> la_integer_coefficients(const ExactPolynomial& p);

// The point c as (X + iY) / 2^S with S >= least (and >= 0); nothing unless both parts are dyadic.
struct DyadicPoint {
  py::Mpz X;
  py::Mpz Y;
  std::int64_t S = 0;
};
std::optional<DyadicPoint> la_dyadic_point(const ComplexRational& c, std::int64_t least);

// The coefficients a_j of T(u) = sum_k P_k 2^(S (n - k)) (C + u)^k, C = X + iY: the Taylor expansion
// of 2^(S n) D p at the point, in integers (a_j = 2^(S (n - j)) D p^(j)(c) / j!).
std::vector<GaussianInteger> la_integer_taylor(const std::vector<py::Mpz>& P, const DyadicPoint& c);

// a_0 and a_1 alone, by Horner's rule with the derivative.
std::pair<GaussianInteger, GaussianInteger> la_integer_value_and_slope(const std::vector<py::Mpz>& P,
                                                                       const DyadicPoint& c);

bool la_is_zero(const GaussianInteger& z);

}  // namespace qv::la
