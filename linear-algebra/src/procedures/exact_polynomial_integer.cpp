// Exact polynomials in integers at dyadic points (exact_polynomial_integer.hpp says why).
#include "procedures/exact_polynomial_integer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qv::la {
namespace {

using py::Rational;

// The exponent s of x = m / 2^s (the denominator a power of two), or nothing for another x.
std::optional<std::int64_t> dyadic_exponent(const Rational& x) {
  // A power of two has one set bit, so its lowest set bit is also its highest. For 8 the bit
  // length is 4 and the lowest set bit has index 3, which gives s = 3. For 6 they are 3 and 1, so
  // nothing is returned.
  const py::Mpz d = x.denominator();
  const auto bits = static_cast<std::int64_t>(d.bit_length());
  if (static_cast<std::int64_t>(mpz_scan1(d.get(), 0)) != bits - 1) return std::nullopt;
  return bits - 1;
}

// The coefficients P_k 2^(S (n - k)).
std::vector<GaussianInteger> scaled_coefficients(const std::vector<py::Mpz>& P, std::int64_t S) {
  // P needs at least one coefficient: n is unsigned and would wrap for an empty P.
  const std::size_t n = P.size() - 1;
  std::vector<GaussianInteger> a(P.size());
  for (std::size_t k = 0; k <= n; ++k)
    mpz_mul_2exp(a[k].re.get(), P[k].get(), static_cast<mp_bitcnt_t>(S * static_cast<std::int64_t>(n - k)));
  return a;
}

// target += source C.
void add_times(GaussianInteger& target, const GaussianInteger& source, const DyadicPoint& c) {
  // target and source must be different objects, because target.re is written here before
  // source.re is read for the last product.
  mpz_addmul(target.re.get(), source.re.get(), c.X.get());
  mpz_addmul(target.im.get(), source.im.get(), c.X.get());
  // On the real axis both remaining products are zero, so they are skipped.
  if (c.Y.sign() == 0) return;
  mpz_submul(target.re.get(), source.im.get(), c.Y.get());
  mpz_addmul(target.im.get(), source.re.get(), c.Y.get());
}

}  // namespace

std::vector<py::Mpz> la_integer_coefficients(const ExactPolynomial& p) {
  py::Mpz D(1);
  for (const Rational& c : p) mpz_lcm(D.get(), D.get(), c.denominator().get());
  std::vector<py::Mpz> P(p.size());
  for (std::size_t k = 0; k < p.size(); ++k) {
    // D is a multiple of every denominator, so the division leaves no remainder. For 1/2 and 2/3,
    // D is 6 and the results are 3 and 4.
    mpz_divexact(P[k].get(), D.get(), p[k].denominator().get());
    mpz_mul(P[k].get(), P[k].get(), p[k].numerator().get());
  }
  return P;
}

std::optional<DyadicPoint> la_dyadic_point(const ComplexRational& c, std::int64_t least) {
  const auto sx = dyadic_exponent(c.re), sy = dyadic_exponent(c.im);
  if (!sx || !sy) return std::nullopt;
  DyadicPoint out;
  // Both parts share the larger exponent, which also keeps the shift counts below from going
  // negative. With least 0, 3/4 + i/2 gives S = 2, X = 3, Y = 2.
  out.S = std::max({*sx, *sy, least, std::int64_t{0}});
  mpz_mul_2exp(out.X.get(), c.re.numerator().get(), static_cast<mp_bitcnt_t>(out.S - *sx));
  mpz_mul_2exp(out.Y.get(), c.im.numerator().get(), static_cast<mp_bitcnt_t>(out.S - *sy));
  return out;
}

std::vector<GaussianInteger> la_integer_taylor(const std::vector<py::Mpz>& P, const DyadicPoint& c) {
  // For P = {0, 0, 1} at 1/2 (C = 1, S = 1), pass 0 turns {0, 0, 1} into {1, 1, 1} and pass 1 into
  // {1, 2, 1}, which is (1 + u)^2.
  std::vector<GaussianInteger> a = scaled_coefficients(P, c.S);
  const std::size_t n = P.size() - 1;
  // Repeated synthetic division by (u - C): after pass i, a[i] is the i-th coefficient.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = n; j-- > i;) add_times(a[j], a[j + 1], c);
  return a;
}

std::pair<GaussianInteger, GaussianInteger> la_integer_value_and_slope(const std::vector<py::Mpz>& P,
                                                                       const DyadicPoint& c) {
  const std::vector<GaussianInteger> b = scaled_coefficients(P, c.S);
  GaussianInteger value = b.back(), slope;
  for (std::size_t k = b.size() - 1; k-- > 0;) {
    // slope = slope C + value; value = value C + b_k
    GaussianInteger next_slope = value;
    add_times(next_slope, slope, c);
    GaussianInteger next_value = b[k];
    add_times(next_value, value, c);
    // Both new numbers are formed from the old pair before either is replaced, since the slope
    // step needs the value from before this coefficient.
    slope = std::move(next_slope);
    value = std::move(next_value);
  }
  return {std::move(value), std::move(slope)};
}

bool la_is_zero(const GaussianInteger& z) { return z.re.sign() == 0 && z.im.sign() == 0; }

}  // namespace qv::la
