// Reading expressions as polynomials, their expression form, and exact arithmetic on
// coefficient lists. Every result is normalised and carries its first argument's generator.
#include "pysym/poly.hpp"

#include <algorithm>

#include "py/convert.hpp"
#include "py/records.hpp"
#include "pysym/construct.hpp"

namespace qv::pysym {
namespace {

Poly with_coeffs(const Poly& like, std::vector<Rational> coeffs) {
  poly_normalise(coeffs);
  return Poly{std::move(coeffs), like.gen, std::nullopt};
}

std::vector<Expr> add_coeff_lists(std::vector<Expr> running, const std::vector<Expr>& term) {
  if (running.size() < term.size()) running.resize(term.size(), Expr::integer(0));
  for (std::size_t i = 0; i < term.size(); ++i) running[i] = pysym_add({running[i], term[i]});
  return running;
}

// p times the one positive rational that makes its coefficients coprime integers: the least
// common multiple of the denominators over the greatest common divisor of the numerators.
Poly primitive_part(Poly p) {
  if (p.is_zero()) return p;
  py::Mpz denominators(std::int64_t{1}), numerators;
  for (const Rational& c : p.coeffs) {
    mpz_lcm(denominators.get(), denominators.get(), c.denominator().get());
    mpz_gcd(numerators.get(), numerators.get(), c.numerator().get());
  }
  const Rational scale = Rational::from_parts(denominators.get(), numerators.get());
  for (Rational& c : p.coeffs) c = c * scale;
  return p;
}

}  // namespace

py::PyResultOf<void> poly_power_size_check(std::size_t terms, std::uint32_t n) {
  // The first multiplication, by 1, only copies the base.
  if (n <= 1 || terms <= 1) return {};
  const auto beyond = [] { return std::unexpected(py::unsupported_error(std::string(py::kBeyondSizeLimit))); };
  // Multiplication i (from 0) forms (i (terms - 1) + 1) * terms products; their sum over the n
  // multiplications is terms * n + terms (terms - 1) n (n - 1) / 2. A square alone passes the
  // limit once terms exceeds 2**32, and below that the sum fits in 128 bits.
  if (terms > (std::size_t{1} << 32)) return beyond();
  const auto t = static_cast<unsigned __int128>(terms);
  const auto m = static_cast<unsigned __int128>(n);
  const unsigned __int128 products = t * m + t * (t - 1) * (m * (m - 1) / 2);
  if (products > kPolyPowerProductLimit) return beyond();
  return {};
}

void poly_normalise(std::vector<Rational>& coeffs) {
  while (!coeffs.empty() && coeffs.back().is_zero()) coeffs.pop_back();
}

py::PyResultOf<std::optional<std::vector<Expr>>> poly_coeffs_of(const Expr& e, std::string_view gen) {
  using Reading = std::optional<std::vector<Expr>>;
  if (!pysym_has_symbol(e, gen)) return Reading(std::vector<Expr>{e});
  switch (e.kind()) {
    case ExprKind::Symbol: return Reading(std::vector<Expr>{Expr::integer(0), Expr::integer(1)});
    case ExprKind::Add: {
      std::vector<Expr> running{Expr::integer(0)};
      for (const Expr& t : e.items()) {
        QV_TRY(c, poly_coeffs_of(t, gen));
        if (!c) return Reading();
        running = add_coeff_lists(std::move(running), *c);
      }
      return Reading(std::move(running));
    }
    case ExprKind::Mul: {
      std::vector<Expr> running{Expr::integer(1)};
      for (const Expr& f : e.items()) {
        QV_TRY(c, poly_coeffs_of(f, gen));
        if (!c) return Reading();
        running = poly_coeffs_mul(running, *c);
      }
      return Reading(std::move(running));
    }
    case ExprKind::Pow: {
      const Expr& n = e.exponent();
      if (!is_integer_number(n) || n.value().sign() < 0 || compare(n.value(), Rational(kPolyPowerLimit)) > 0)
        return Reading();
      QV_TRY(base, poly_coeffs_of(e.base(), gen));
      if (!base) return Reading();
      const std::int64_t power = n.value().numerator().to_i64();
      QV_TRY_VOID(poly_power_size_check(base->size(), static_cast<std::uint32_t>(power)));
      std::vector<Expr> running{Expr::integer(1)};
      for (std::int64_t i = power; i > 0; --i) running = poly_coeffs_mul(running, *base);
      return Reading(std::move(running));
    }
    default: return Reading();
  }
}

std::vector<Expr> poly_coeffs_mul(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  std::vector<Expr> out(a.size() + b.size() - 1, Expr::integer(0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] = pysym_add({out[i + j], pysym_mul({a[i], b[j]})});
  }
  return out;
}

// The terms c_i * gen**i of the nonzero coefficients, in ascending i, summed.
Expr poly_as_expr(const Poly& p) {
  std::vector<Expr> terms;
  for (std::size_t i = 0; i < p.coeffs.size(); ++i) {
    if (p.coeffs[i].is_zero()) continue;
    terms.push_back(pysym_mul({Expr::number(p.coeffs[i]),
                               pysym_pow(Expr::symbol(p.gen), Expr::integer(static_cast<std::int64_t>(i)))}));
  }
  return pysym_add(std::move(terms));
}

Poly poly_add(const Poly& a, const Poly& b) {
  std::vector<Rational> out(std::max(a.size(), b.size()));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i < a.size()) out[i] = out[i] + a.coeffs[i];
    if (i < b.size()) out[i] = out[i] + b.coeffs[i];
  }
  return with_coeffs(a, std::move(out));
}

Poly poly_neg(const Poly& a) {
  std::vector<Rational> out;
  out.reserve(a.size());
  for (const Rational& c : a.coeffs) out.push_back(-c);
  return with_coeffs(a, std::move(out));
}

Poly poly_mul(const Poly& a, const Poly& b) {
  if (a.is_zero() || b.is_zero()) return with_coeffs(a, {});
  std::vector<Rational> out(a.size() + b.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] = out[i + j] + a.coeffs[i] * b.coeffs[j];
  }
  return with_coeffs(a, std::move(out));
}

py::PyResultOf<Poly> poly_pow(const Poly& a, std::uint32_t n) {
  QV_TRY_VOID(poly_power_size_check(a.size(), n));
  Poly out = with_coeffs(a, {Rational(1)});
  for (std::uint32_t i = 0; i < n; ++i) out = poly_mul(out, a);
  return out;
}

std::pair<Poly, Poly> poly_divmod(const Poly& a, const Poly& b) {
  const Rational& lc = b.coeffs.back();
  const std::size_t la = a.size(), lb = b.size();
  if (la < lb) return {with_coeffs(a, {}), with_coeffs(a, a.coeffs)};
  std::vector<Rational> quotient(la - lb + 1);
  std::vector<Rational> remainder = a.coeffs;
  for (std::size_t k = la - lb + 1; k-- > 0;) {
    const Rational t = remainder[k + lb - 1] / lc;
    for (std::size_t i = 0; i < lb; ++i) remainder[k + i] = remainder[k + i] - t * b.coeffs[i];
    quotient[k] = t;
  }
  return {with_coeffs(a, std::move(quotient)), with_coeffs(a, std::move(remainder))};
}

Poly poly_gcd(const Poly& a, const Poly& b) {
  Poly x = a, y = b;
  while (!y.is_zero()) {
    // Each remainder is made primitive: a nonzero factor changes no common divisor, and the
    // monic result is the same, while the remainders' own coefficients would grow without end
    // (minutes for a dense polynomial of degree 200 and its derivative).
    Poly r = primitive_part(poly_divmod(x, y).second);
    x = std::move(y);
    y = std::move(r);
  }
  x.gen = a.gen;
  return poly_monic(x);
}

Poly poly_monic(const Poly& a) {
  if (a.is_zero()) return a;
  const Rational u = Rational(1) / a.coeffs.back();
  std::vector<Rational> out;
  out.reserve(a.size());
  for (const Rational& c : a.coeffs) out.push_back(c * u);
  return with_coeffs(a, std::move(out));
}

Poly poly_diff(const Poly& a) {
  std::vector<Rational> out;
  for (std::size_t i = 0; i + 1 < a.size(); ++i)
    out.push_back(Rational(static_cast<std::int64_t>(i + 1)) * a.coeffs[i + 1]);
  return with_coeffs(a, std::move(out));
}

}  // namespace qv::pysym
