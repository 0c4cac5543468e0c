// Polynomials in one generator with exact rational coefficients, lowest power first. Normal
// form: the last coefficient is never zero; the zero polynomial has none. A polynomial whose
// coefficients are not all rational carries them as expressions in expr_coeffs instead (no
// operation makes one; it answers only degree and as_expr).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "py/error.hpp"
#include "pysym/expr.hpp"

namespace qv::pysym {

struct Poly {
  std::vector<Rational> coeffs;
  std::string gen;
  std::optional<std::vector<Expr>> expr_coeffs;

  std::size_t size() const { return coeffs.size(); }
  bool is_zero() const { return coeffs.empty(); }
};

// Removes zero coefficients from the top.
void poly_normalise(std::vector<Rational>& coeffs);

// The coefficient list of e in g (not normalised), or nullopt when e is no polynomial in g. A
// power in e that poly_power_size_check refuses makes the reading fail with its error.
py::PyResultOf<std::optional<std::vector<Expr>>> poly_coeffs_of(const Expr& e, std::string_view gen);
std::vector<Expr> poly_coeffs_mul(const std::vector<Expr>& a, const std::vector<Expr>& b);
Expr poly_as_expr(const Poly& p);

Poly poly_add(const Poly& a, const Poly& b);
Poly poly_neg(const Poly& a);
Poly poly_mul(const Poly& a, const Poly& b);
// Fails as poly_power_size_check does, before any multiplication.
py::PyResultOf<Poly> poly_pow(const Poly& a, std::uint32_t n);
// b must not be zero. (quotient, remainder), both with a's generator.
std::pair<Poly, Poly> poly_divmod(const Poly& a, const Poly& b);
Poly poly_gcd(const Poly& a, const Poly& b);
Poly poly_monic(const Poly& a);
Poly poly_diff(const Poly& a);

// The largest exponent to which a power is read as a polynomial, or a Poly raised.
inline constexpr std::int64_t kPolyPowerLimit = 512;

// A power of a polynomial of `terms` coefficients to the n is built by n multiplications; it is
// refused with "a result beyond the size limit" (the error of a runaway expansion) before the first
// when together they would form more than kPolyPowerProductLimit coefficient products. The
// exponent limit alone bounds nothing: (x**100 + 1)**512 forms 1.3 billion, minutes of work, and a
// limit on the last multiplication alone still let a base of ten terms run for a minute. The
// limit keeps (x + 1)**512 (262656 products) and (x**2 + x + 1)**512 (786432), and refuses a
// four-term base from the 409th power on and a ten-term one from the 150th.
inline constexpr std::uint64_t kPolyPowerProductLimit = 1'000'000;
py::PyResultOf<void> poly_power_size_check(std::size_t terms, std::uint32_t n);

}  // namespace qv::pysym
