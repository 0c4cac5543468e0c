// Arithmetic and evaluation of exact polynomials: division with remainder, Yun's square-free factors,
// Horner's rule with the derivative at real and complex points, and the Newton step and deviation
// of claimed roots, each relative to the claim itself.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_polynomial_integer.hpp"

namespace qv::la {
namespace {

using py::Rational;

ComplexRational times(const ComplexRational& a, const ComplexRational& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Rational squared_modulus(const ComplexRational& a) { return a.re * a.re + a.im * a.im; }

// sqrt(a / b) for exact a >= 0, b > 0, as a double (infinite beyond the floats).
double root_of_ratio(const Rational& a, const Rational& b) { return libm::libm_sqrt((a / b).to_double()); }

}  // namespace

void la_poly_trim(ExactPolynomial& a) {
  while (!a.empty() && a.back().is_zero()) a.pop_back();
}

ExactPolynomial la_poly_derivative(const ExactPolynomial& a) {
  ExactPolynomial d;
  for (std::size_t k = 1; k < a.size(); ++k) d.push_back(a[k] * Rational(static_cast<std::int64_t>(k)));
  la_poly_trim(d);
  return d;
}

ExactPolynomial la_poly_difference(ExactPolynomial a, const ExactPolynomial& b) {
  if (a.size() < b.size()) a.resize(b.size(), Rational(0));
  for (std::size_t k = 0; k < b.size(); ++k) a[k] = a[k] - b[k];
  la_poly_trim(a);
  return a;
}

std::pair<ExactPolynomial, ExactPolynomial> la_poly_divide(ExactPolynomial a, const ExactPolynomial& b) {
  ExactPolynomial q(a.size() >= b.size() ? a.size() - b.size() + 1 : 0, Rational(0));
  while (!a.empty() && a.size() >= b.size()) {
    const std::size_t shift = a.size() - b.size();
    const Rational t = a.back() / b.back();
    q[shift] = t;
    for (std::size_t j = 0; j < b.size(); ++j) a[shift + j] = a[shift + j] - t * b[j];
    a.pop_back();  // cancelled exactly
    la_poly_trim(a);
  }
  la_poly_trim(q);
  return {std::move(q), std::move(a)};
}

ExactPolynomial la_poly_monic(ExactPolynomial a) {
  if (a.empty()) return a;
  const Rational lead = a.back();
  for (Rational& c : a) c = c / lead;
  return a;
}

std::vector<ExactPolynomial> la_poly_square_free_factors(const ExactPolynomial& f) {
  std::vector<ExactPolynomial> factors;
  const ExactPolynomial df = la_poly_derivative(f);
  const ExactPolynomial a0 = la_poly_gcd(f, df);
  ExactPolynomial b = la_poly_divide(f, a0).first;
  ExactPolynomial d = la_poly_difference(la_poly_divide(df, a0).first, la_poly_derivative(b));
  while (b.size() > 1) {
    ExactPolynomial a = la_poly_gcd(b, d);
    b = la_poly_divide(b, a).first;
    d = la_poly_difference(la_poly_divide(d, a).first, la_poly_derivative(b));
    factors.push_back(std::move(a));
  }
  return factors;
}

RealValueAndSlope la_poly_horner_with_derivative(const ExactPolynomial& p, const Rational& x) {
  RealValueAndSlope r;
  if (p.empty()) return r;
  r.value = p.back();
  for (std::size_t k = p.size() - 1; k-- > 0;) {
    r.slope = r.slope * x + r.value;
    r.value = r.value * x + p[k];
  }
  return r;
}

double la_relative_newton_step(const ExactPolynomial& p, const Rational& x) {
  const RealValueAndSlope at = la_poly_horner_with_derivative(p, x);
  if (at.value.is_zero()) return 0.0;
  if (at.slope.is_zero() || x.is_zero()) return -1.0;
  return (at.value / (at.slope * x)).abs().to_double();
}

namespace {

// |p(z) / p'(z)| / |z| on p's integer form: with a_0, a_1 its value and slope at C = 2^S z,
// p / p' = a_0 / (2^S a_1), so the step squared is |a_0|^2 / (|a_1|^2 |C|^2), the same number the
// fractions give, rounded once.
double integer_newton_step(const IntegerPolynomial& P, const ComplexRational& z) {
  const auto c = la_dyadic_point(z, 0);
  if (!c) return -1.0;
  const auto [value, slope] = la_integer_value_and_slope(P, *c);
  if (la_is_zero(value)) return 0.0;
  if (la_is_zero(slope) || (c->X.sign() == 0 && c->Y.sign() == 0)) return -1.0;
  py::Mpz numerator, slope2, size2;
  mpz_mul(numerator.get(), value.re.get(), value.re.get());
  mpz_addmul(numerator.get(), value.im.get(), value.im.get());
  mpz_mul(slope2.get(), slope.re.get(), slope.re.get());
  mpz_addmul(slope2.get(), slope.im.get(), slope.im.get());
  mpz_mul(size2.get(), c->X.get(), c->X.get());
  mpz_addmul(size2.get(), c->Y.get(), c->Y.get());
  mpz_mul(slope2.get(), slope2.get(), size2.get());
  return libm::libm_sqrt(py::ratio_to_double(numerator.get(), slope2.get()));
}

}  // namespace

double la_own_size_deviation(const ExactPolynomial& p, std::span<const ComplexRational> claims) {
  if (claims.size() + 1 != p.size()) return -1.0;
  const IntegerPolynomial P = la_poly_integer_form(p);
  double worst = 0.0;
  ComplexRational product{Rational(1), Rational(0)};
  for (const ComplexRational& x : claims) {
    product = times(product, x);
    const double step = integer_newton_step(P, x);
    if (step < 0.0) return -1.0;
    if (!(step <= worst)) worst = step;
  }
  // det = (-1)^n p(0).
  const Rational det = p.size() % 2 == 1 ? p[0] : -p[0];
  if (!det.is_zero()) {
    const ComplexRational miss{product.re - det, product.im};
    const double relative = root_of_ratio(squared_modulus(miss), det * det);
    if (!(relative <= worst)) worst = relative;
  }
  return worst;
}

}  // namespace qv::la
