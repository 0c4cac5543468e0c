// Exact polynomials in integers at dyadic points (exact_polynomial_integer.hpp says why).
#include "exact/exact_polynomial_integer.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exact/float_range.hpp"
#include "py/convert.hpp"

namespace qv::la {
namespace {

using py::Rational;

// The exponent s of x = m / 2^s (the denominator a power of two), or nothing for another x.
std::optional<std::int64_t> dyadic_exponent(const Rational& x) {
  const py::Mpz d = x.denominator();
  const auto bits = static_cast<std::int64_t>(d.bit_length());
  if (static_cast<std::int64_t>(mpz_scan1(d.get(), 0)) != bits - 1) return std::nullopt;
  return bits - 1;
}

// The coefficients P_k 2^(S (n - k)).
std::vector<GaussianInteger> scaled_coefficients(const IntegerPolynomial& P, std::int64_t S) {
  const std::size_t n = P.size() - 1;
  std::vector<GaussianInteger> a(P.size());
  for (std::size_t k = 0; k <= n; ++k)
    mpz_mul_2exp(a[k].re.get(), P[k].get(), static_cast<mp_bitcnt_t>(S * static_cast<std::int64_t>(n - k)));
  return a;
}

// target += source C.
void add_times(GaussianInteger& target, const GaussianInteger& source, const DyadicPoint& c) {
  mpz_addmul(target.re.get(), source.re.get(), c.X.get());
  mpz_addmul(target.im.get(), source.im.get(), c.X.get());
  if (c.Y.sign() == 0) return;
  mpz_submul(target.re.get(), source.im.get(), c.Y.get());
  mpz_addmul(target.im.get(), source.re.get(), c.Y.get());
}

// den made the least common multiple of itself and q's denominator. Floats' denominators are powers
// of two, and a power of ten divides another: the lcm is taken only where q's denominator does not
// already divide den.
void with_denominator(const Rational& q, py::Mpz& den) {
  if (q.is_small()) {
    if (q.small_den() == 1 || mpz_divisible_ui_p(den.get(), static_cast<unsigned long>(q.small_den()))) return;
    mpz_lcm_ui(den.get(), den.get(), static_cast<unsigned long>(q.small_den()));
  } else if (!mpz_divisible_p(den.get(), mpq_denref(q.big()))) {
    mpz_lcm(den.get(), den.get(), mpq_denref(q.big()));
  }
}

// out = q den, for a den that q's denominator divides; d is scratch.
void over_denominator(const Rational& q, const py::Mpz& den, py::Mpz& d, py::Mpz& out) {
  if (q.is_small()) {
    mpz_divexact_ui(d.get(), den.get(), static_cast<unsigned long>(q.small_den()));
    mpz_mul_si(out.get(), d.get(), static_cast<long>(q.small_num()));
  } else {
    mpz_divexact(d.get(), den.get(), mpq_denref(q.big()));
    mpz_mul(out.get(), d.get(), mpq_numref(q.big()));
  }
}

}  // namespace

void la_common_denominator(std::span<const Rational> values, py::Mpz& den) {
  for (const Rational& q : values) with_denominator(q, den);
}

void la_common_denominator(std::span<const Rational* const> values, py::Mpz& den) {
  for (const Rational* q : values) with_denominator(*q, den);
}

IntegerPolynomial la_over_common_denominator(std::span<const Rational> values, const py::Mpz& den) {
  IntegerPolynomial out(values.size());
  py::Mpz d;
  for (std::size_t j = 0; j < values.size(); ++j) over_denominator(values[j], den, d, out[j]);
  return out;
}

IntegerPolynomial la_over_common_denominator(std::span<const Rational* const> values, const py::Mpz& den) {
  IntegerPolynomial out(values.size());
  py::Mpz d;
  for (std::size_t j = 0; j < values.size(); ++j) over_denominator(*values[j], den, d, out[j]);
  return out;
}

IntegerPolynomial la_poly_integer_form(std::span<const Rational> p) {
  py::Mpz D(1);
  la_common_denominator(p, D);
  return la_over_common_denominator(p, D);
}

py::Mpz la_poly_content(std::span<const py::Mpz> a) {
  // The gcd is the same in any order. Taken from the shortest entry up, every gcd after the first
  // pairs a long entry with a gcd no longer than the shortest, which GMP reduces by one division
  // before it runs the gcd proper; two long entries of one length would cost that gcd at their full
  // length. A gcd of 1 is final.
  std::vector<const py::Mpz*> order;
  order.reserve(a.size());
  for (const py::Mpz& c : a)
    if (c.sign() != 0) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(),
                   [](const py::Mpz* x, const py::Mpz* y) { return mpz_size(x->get()) < mpz_size(y->get()); });
  py::Mpz g;
  for (const py::Mpz* c : order) {
    mpz_gcd(g.get(), g.get(), c->get());
    if (mpz_cmp_ui(g.get(), 1) == 0) break;
  }
  return g;
}

IntegerPolynomial la_poly_primitive_part(IntegerPolynomial a) {
  const py::Mpz content = la_poly_content(a);
  return la_poly_divided_by_content(std::move(a), content);
}

IntegerPolynomial la_poly_primitive_part_trying(IntegerPolynomial a, const py::Mpz& likely) {
  // One division with remainder of each coefficient, which stops at the first that leaves one, costs
  // about half a divisibility test followed by an exact division.
  if (mpz_cmp_ui(likely.get(), 1) > 0) {
    IntegerPolynomial quotients(a.size());
    py::Mpz rest;
    bool divides = true;
    for (std::size_t k = 0; divides && k < a.size(); ++k) {
      mpz_tdiv_qr(quotients[k].get(), rest.get(), a[k].get(), likely.get());
      divides = rest.sign() == 0;
    }
    if (divides) a = std::move(quotients);
  }
  return la_poly_primitive_part(std::move(a));
}

IntegerPolynomial la_poly_divided_by_content(IntegerPolynomial a, const py::Mpz& content) {
  if (content.sign() == 0 || mpz_cmp_ui(content.get(), 1) == 0) return a;
  for (py::Mpz& c : a) mpz_divexact(c.get(), c.get(), content.get());
  return a;
}

bool la_poly_equal(std::span<const py::Mpz> a, std::span<const py::Mpz> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (mpz_cmp(a[k].get(), b[k].get()) != 0) return false;
  return true;
}

std::optional<DyadicPoint> la_dyadic_point(const ComplexRational& c, std::int64_t least) {
  const auto sx = dyadic_exponent(c.re), sy = dyadic_exponent(c.im);
  if (!sx || !sy) return std::nullopt;
  DyadicPoint out;
  out.S = std::max({*sx, *sy, least, std::int64_t{0}});
  mpz_mul_2exp(out.X.get(), c.re.numerator().get(), static_cast<mp_bitcnt_t>(out.S - *sx));
  mpz_mul_2exp(out.Y.get(), c.im.numerator().get(), static_cast<mp_bitcnt_t>(out.S - *sy));
  return out;
}

std::vector<GaussianInteger> la_integer_taylor(const IntegerPolynomial& P, const DyadicPoint& c) {
  std::vector<GaussianInteger> a = scaled_coefficients(P, c.S);
  const std::size_t n = P.size() - 1;
  // Repeated synthetic division by (u - C): after pass i, a[i] is the i-th coefficient.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = n; j-- > i;) add_times(a[j], a[j + 1], c);
  return a;
}

std::pair<GaussianInteger, GaussianInteger> la_integer_value_and_slope(const IntegerPolynomial& P,
                                                                       const DyadicPoint& c) {
  const std::vector<GaussianInteger> b = scaled_coefficients(P, c.S);
  GaussianInteger value = b.back(), slope;
  for (std::size_t k = b.size() - 1; k-- > 0;) {
    // slope = slope C + value; value = value C + b_k
    GaussianInteger next_slope = value;
    add_times(next_slope, slope, c);
    GaussianInteger next_value = b[k];
    add_times(next_value, value, c);
    slope = std::move(next_slope);
    value = std::move(next_value);
  }
  return {std::move(value), std::move(slope)};
}

bool la_is_zero(const GaussianInteger& z) { return z.re.sign() == 0 && z.im.sign() == 0; }

std::pair<py::Mpz, py::Mpz> la_integer_value_and_slope(const IntegerPolynomial& P, const py::Mpz& u,
                                                       const py::Mpz& d) {
  const std::size_t m = P.size() - 1;
  // d^j P_k is a shift where d is a power of two, as it is for every float.
  const bool dyadic = mpz_popcount(d.get()) == 1;
  const mp_bitcnt_t shift = dyadic ? mpz_scan1(d.get(), 0) : 0;
  py::Mpz V, S, power(1), term;
  mpz_set(V.get(), P[m].get());
  for (std::size_t k = m; k-- > 0;) {
    mpz_mul(S.get(), S.get(), u.get());
    mpz_add(S.get(), S.get(), V.get());
    mpz_mul(V.get(), V.get(), u.get());
    if (dyadic) {
      mpz_mul_2exp(term.get(), P[k].get(), shift * static_cast<mp_bitcnt_t>(m - k));
      mpz_add(V.get(), V.get(), term.get());
    } else {
      mpz_mul(power.get(), power.get(), d.get());
      mpz_addmul(V.get(), P[k].get(), power.get());
    }
  }
  return {std::move(V), std::move(S)};
}

std::optional<IntegerNewtonStep> la_integer_newton_step(const IntegerPolynomial& P, const py::Mpz& u,
                                                        const py::Mpz& d) {
  auto [V, S] = la_integer_value_and_slope(P, u, d);
  IntegerNewtonStep step;
  if (V.sign() == 0) {
    step.at_root = true;
    return step;
  }
  if (S.sign() == 0) return std::nullopt;
  mpz_mul(step.numerator.get(), u.get(), S.get());
  mpz_sub(step.numerator.get(), step.numerator.get(), V.get());
  step.slope = std::move(S);
  if (step.slope.sign() < 0) {
    mpz_neg(step.numerator.get(), step.numerator.get());
    mpz_neg(step.slope.get(), step.slope.get());
  }
  return step;
}

py::Mpz la_nearest_integer(const py::Mpz& num, const py::Mpz& den) {
  py::Mpz twice_num, twice_den, out;
  mpz_mul_2exp(twice_num.get(), num.get(), 1);
  mpz_add(twice_num.get(), twice_num.get(), den.get());
  mpz_mul_2exp(twice_den.get(), den.get(), 1);
  mpz_fdiv_q(out.get(), twice_num.get(), twice_den.get());
  return out;
}

std::optional<py::Mpz> la_integer_newton_settled(const IntegerPolynomial& P, py::Mpz X, std::int64_t S,
                                                 int most_steps) {
  py::Mpz unit(1), moved;
  mpz_mul_2exp(unit.get(), unit.get(), static_cast<mp_bitcnt_t>(S));
  for (int step = 0; step < most_steps; ++step) {
    // The step lands on numerator / (slope 2^S): over 2^S on numerator / slope, rounded here once.
    const std::optional<IntegerNewtonStep> landing = la_integer_newton_step(P, X, unit);
    if (!landing) return std::nullopt;
    if (landing->at_root) return X;
    py::Mpz next = la_nearest_integer(landing->numerator, landing->slope);
    mpz_sub(moved.get(), next.get(), X.get());
    X = std::move(next);
    if (mpz_cmpabs_ui(moved.get(), 1) <= 0) return X;
  }
  return std::nullopt;
}

int la_integer_sign_at(const IntegerPolynomial& P, const py::Mpz& X, std::int64_t S) {
  py::Mpz unit(1);
  mpz_mul_2exp(unit.get(), unit.get(), static_cast<mp_bitcnt_t>(S));
  return la_integer_value_and_slope(P, X, unit).first.sign();
}

std::optional<double> la_integer_newton_refined_root(const IntegerPolynomial& P, int e, double x) {
  // Newton's iterates settle on a simple root in a few steps from a start near it.
  constexpr int kNewtonSteps = 64;
  const Rational scale = la_exact_power_of_ten(-e);
  py::Mpz denominator;
  double current = x;
  double previous = x;
  for (int step = 0; step < kNewtonSteps; ++step) {
    auto exact = py::float_as_ratio(current);
    if (!exact) return std::nullopt;
    if (P.empty()) return current;
    const Rational y = e == 0 ? *exact : *exact * scale;
    const py::Mpz d = y.denominator();
    std::optional<IntegerNewtonStep> moved = la_integer_newton_step(P, y.numerator(), d);
    if (!moved) return std::nullopt;
    if (moved->at_root) return current;
    mpz_mul(denominator.get(), d.get(), moved->slope.get());
    la_times_power_of_ten(moved->numerator, denominator, e);
    const double next = py::ratio_to_double(moved->numerator.get(), denominator.get());
    if (!std::isfinite(next)) return std::nullopt;
    // An iterate that returns to the one before last alternates between the two floats around the root.
    if (next == current || next == previous) return next;
    previous = current;
    current = next;
  }
  return std::nullopt;
}

}  // namespace qv::la
