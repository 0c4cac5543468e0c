// Canonical sums, products and powers of expressions, and exact powers of rational numbers.
// Like terms and powers of one base are collected, numbers folded, a number distributed over a
// single sum; nothing else is multiplied out or factored.
#include "pysym/construct.hpp"

#include <algorithm>
#include <bit>

#include "py/records.hpp"
#include "pysym/collect.hpp"
#include "pysym/term_maps.hpp"

namespace qv::pysym {
namespace {

using py::Mpz;

void stable_canonical_sort(std::vector<Expr>& items) {
  std::stable_sort(items.begin(), items.end(), [](const Expr& a, const Expr& b) { return pysym_cmp(a, b) < 0; });
}

bool any_of_kind(const std::vector<Expr>& items, ExprKind kind) {
  return std::any_of(items.begin(), items.end(), [kind](const Expr& e) { return e.is(kind); });
}

// The bits an integer power may reach before it is left unevaluated: the runtime's own limit for
// exact integers, so that a power like 2**(10**15) stays symbolic instead of exhausting memory.
bool power_fits(const Mpz& x, std::uint64_t n) {
  const std::size_t bits = x.bit_length();
  if (bits <= 1) return true;  // 0 and 1 (in magnitude) raise to themselves
  return n <= py::kIntSizeGuardBits / (bits - 1);
}

Mpz mpz_pow(const Mpz& x, std::uint64_t n) {
  Mpz out;
  mpz_pow_ui(out.get(), x.get(), n);
  return out;
}

// b**n exactly for n >= 0 (b nonzero when n is 0 is not required: 0**0 is 1), or nullopt beyond
// the size limit.
std::optional<Rational> rational_pow(const Rational& b, std::int64_t n) {
  Mpz num = b.numerator(), den = b.denominator();
  if (n < 0) {
    std::swap(num, den);
    if (den.sign() < 0) {
      mpz_neg(num.get(), num.get());
      mpz_neg(den.get(), den.get());
    }
  }
  // |n| of INT64_MIN does not fit: its magnitude is taken as unsigned.
  const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  if (!power_fits(num, m) || !power_fits(den, m)) return std::nullopt;
  return Rational::from_parts(mpz_pow(num, m).get(), mpz_pow(den, m).get());
}

bool fits_i64(const Mpz& z) { return z.fits_i64(); }

}  // namespace

Expr pysym_add(std::vector<Expr> terms) {
  std::vector<Expr> flat;
  flat.reserve(terms.size());
  for (Expr& t : terms) {
    if (t.is(ExprKind::Add)) {
      flat.insert(flat.end(), t.items().begin(), t.items().end());
    } else {
      flat.push_back(std::move(t));
    }
  }
  if (any_of_kind(flat, ExprKind::NaN)) return Expr::nan();
  const auto infinities = std::count_if(flat.begin(), flat.end(), [](const Expr& e) { return e.is(ExprKind::ComplexInfinity); });
  if (infinities >= 2) return Expr::nan();
  if (infinities == 1) return Expr::complex_infinity();

  TermMap map;
  for (const Expr& e : flat) term_map_add(map, e);
  Rational constant = map.constant;
  std::vector<Expr> collected = term_map_terms(std::move(map));
  std::vector<Expr> out;
  out.reserve(collected.size() + 1);
  if (!constant.is_zero()) out.push_back(Expr::number(std::move(constant)));
  for (Expr& t : collected) out.push_back(std::move(t));

  if (out.empty()) return Expr::integer(0);
  if (out.size() == 1) return std::move(out.front());
  stable_canonical_sort(out);
  return Expr::add_node(std::move(out));
}

Expr pysym_mul(std::vector<Expr> factors) {
  std::vector<Expr> flat;
  flat.reserve(factors.size());
  for (Expr& f : factors) {
    if (f.is(ExprKind::Mul)) {
      flat.insert(flat.end(), f.items().begin(), f.items().end());
    } else {
      flat.push_back(std::move(f));
    }
  }
  if (any_of_kind(flat, ExprKind::NaN)) return Expr::nan();
  const bool any_zero = std::any_of(flat.begin(), flat.end(), [](const Expr& e) { return e.is_zero(); });
  if (any_of_kind(flat, ExprKind::ComplexInfinity)) return any_zero ? Expr::nan() : Expr::complex_infinity();
  if (any_zero) return Expr::integer(0);

  FactorMap map;
  for (const Expr& e : flat) factor_map_add(map, e);
  Rational coefficient = map.coefficient;
  std::vector<Expr> out;
  for (auto& [base, exponents] : map.entries) {
    Expr p = pysym_pow(base, pysym_add(std::move(exponents)));
    if (p.is(ExprKind::Number)) {
      coefficient = coefficient * p.value();
    } else if (p.is(ExprKind::Mul)) {
      // A merged power that is itself a product (an irrational power of a fraction) is taken in
      // as it is, without merging its factors again.
      for (const Expr& g : p.items()) {
        if (g.is(ExprKind::Number)) {
          coefficient = coefficient * g.value();
        } else {
          out.push_back(g);
        }
      }
    } else if (p.is(ExprKind::ComplexInfinity)) {
      return Expr::complex_infinity();
    } else {
      out.push_back(std::move(p));
    }
  }
  if (coefficient.is_zero()) return Expr::integer(0);
  stable_canonical_sort(out);

  if (out.empty()) return Expr::number(std::move(coefficient));
  if (coefficient == Rational(1)) {
    if (out.size() == 1) return std::move(out.front());
    return Expr::mul_node(std::move(out));
  }
  if (out.size() == 1 && out.front().is(ExprKind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(out.front().items().size());
    for (const Expr& t : out.front().items()) terms.push_back(pysym_mul({Expr::number(coefficient), t}));
    return pysym_add(std::move(terms));
  }
  out.insert(out.begin(), Expr::number(std::move(coefficient)));
  return Expr::mul_node(std::move(out));
}

Expr pysym_mul2(Expr a, Expr b) {
  std::vector<Expr> factors;
  factors.reserve(2);
  factors.push_back(std::move(a));
  factors.push_back(std::move(b));
  return pysym_mul(std::move(factors));
}

Expr pysym_div(Expr a, Expr b) { return pysym_mul2(std::move(a), pysym_pow(std::move(b), Expr::integer(-1))); }

Expr pysym_neg(Expr a) { return pysym_mul2(Expr::integer(-1), std::move(a)); }

Expr pysym_pow(Expr b, Expr e) {
  if (b.is(ExprKind::NaN) || e.is(ExprKind::NaN)) return Expr::nan();
  if (e.is_number(0)) return Expr::integer(1);
  if (e.is_number(1)) return b;
  if (b.is_number(1)) return Expr::integer(1);
  if (b.is(ExprKind::E)) return pysym_func(FuncKind::Exp, std::move(e));
  if (b.is(ExprKind::ComplexInfinity)) {
    if (!e.is(ExprKind::Number)) return Expr::nan();
    return e.value().sign() < 0 ? Expr::integer(0) : Expr::complex_infinity();
  }
  if (!e.is(ExprKind::Number)) return Expr::pow_node(std::move(b), std::move(e));

  const Rational& ev = e.value();
  if (b.is(ExprKind::Func) && b.func() == FuncKind::Abs && is_even_integer_number(e)) return pysym_pow(b.arg(), e);
  if (b.is(ExprKind::Pow) && ev == Rational::from_small_canonical(1, 2) && b.exponent().is(ExprKind::Number) &&
      is_even_integer_number(b.exponent()) && b.exponent().value().sign() > 0 && !pysym_is_constant(b.base())) {
    const Rational half = b.exponent().value() / Rational(2);
    return pysym_pow(pysym_func(FuncKind::Abs, b.base()), Expr::number(half));
  }
  if (b.is(ExprKind::Number)) {
    if (auto p = pysym_pow_number(b.value(), ev)) return std::move(*p);
  }
  if (ev.is_integer()) {
    if (b.is(ExprKind::Func) && b.func() == FuncKind::Exp) return pysym_func(FuncKind::Exp, pysym_mul2(b.arg(), e));
    if (b.is(ExprKind::Pow)) return pysym_pow(b.base(), pysym_mul2(b.exponent(), e));
    if (b.is(ExprKind::Mul)) {
      std::vector<Expr> factors;
      factors.reserve(b.items().size());
      for (const Expr& g : b.items()) factors.push_back(pysym_pow(g, e));
      return pysym_mul(std::move(factors));
    }
  }
  return Expr::pow_node(std::move(b), std::move(e));
}

std::optional<Expr> pysym_pow_number(const Rational& b, const Rational& e) {
  const Mpz p = e.numerator(), q = e.denominator();
  if (e.is_integer()) {
    if (!fits_i64(p)) return std::nullopt;
    const std::int64_t n = p.to_i64();
    if (b.is_zero()) return n > 0 ? Expr::integer(0) : Expr::complex_infinity();
    auto r = rational_pow(b, n);
    if (!r) return std::nullopt;
    return Expr::number(std::move(*r));
  }
  if (b.is_zero()) return e.sign() > 0 ? Expr::integer(0) : Expr::complex_infinity();
  if (b.sign() < 0) return std::nullopt;
  if (!q.fits_i64() || q.to_i64() >= (std::int64_t{1} << 32)) return std::nullopt;
  const auto qq = static_cast<std::uint64_t>(q.to_i64());

  const Mpz n_big = e.floor();
  if (!fits_i64(n_big)) return std::nullopt;
  const std::int64_t n = n_big.to_i64();
  Mpz r_big;
  mpz_submul_ui(r_big.get(), n_big.get(), qq);  // r = p - n*q
  mpz_add(r_big.get(), r_big.get(), p.get());
  const auto r = static_cast<std::uint64_t>(r_big.to_i64());  // 0 < r < q < 2**32

  auto acc = rational_pow(b, n);
  if (!acc) return std::nullopt;
  auto [k_u, m_u] = pysym_root_split(b.numerator(), qq);
  auto [k_w, m_w] = pysym_root_split(b.denominator(), qq);
  // k**r divides the part it came from (k**q does and r < q), so neither power outgrows b.
  const Rational scale = Rational::from_parts(mpz_pow(k_u, r).get(), mpz_pow(k_w, r).get());
  Rational value = *acc * scale;
  const Rational f = Rational::from_parts(Mpz(static_cast<std::int64_t>(r)).get(), q.get());

  std::vector<Expr> factors;
  if (mpz_cmp_ui(m_u.get(), 1) != 0) factors.push_back(Expr::pow_node(Expr::number(Rational::from_mpz(m_u.get())), Expr::number(f)));
  if (mpz_cmp_ui(m_w.get(), 1) != 0) factors.push_back(Expr::pow_node(Expr::number(Rational::from_mpz(m_w.get())), Expr::number(-f)));
  if (factors.empty()) return Expr::number(std::move(value));
  if (factors.size() == 1) return pysym_scale(value, factors.front());
  return pysym_scale(value, Expr::mul_node(std::move(factors)));
}

std::pair<Mpz, Mpz> pysym_root_split(const Mpz& x, std::uint64_t q) {
  Mpz k(1), m(x);
  Mpz s, back;
  // A perfect power is its root whatever the trial divisions would take out first (each divides
  // the root's power by a power of the root's own factors), so one exact root test answers it.
  if (mpz_root(s.get(), m.get(), q) != 0) return {std::move(s), Mpz(1)};
  Mpz t;
  for (std::uint64_t d = 2; d < 100000; ++d) {
    if (mpz_cmp_ui(m.get(), d * d) < 0) break;
    // Once d**q exceeds what is left, no larger trial divisor divides it either: stop before
    // building a power of up to 2**32 times d's bits. d**q >= 2**(q * (bits(d) - 1)) > m.
    const auto d_bits = static_cast<std::uint64_t>(std::bit_width(d));
    if (q * (d_bits - 1) >= m.bit_length()) break;
    // Every copy of d**q comes out at once: taken one at a time, each copy divided the whole
    // number, minutes for 2**4194303. The twos are counted (their copies are the trailing zero
    // bits over q); any other d by divisions by the repeated squares of d**q.
    mp_bitcnt_t copies = 0;
    if (d == 2) {
      copies = mpz_scan1(m.get(), 0) / q;
      mpz_tdiv_q_2exp(m.get(), m.get(), copies * q);
    } else {
      mpz_ui_pow_ui(t.get(), d, q);
      if (mpz_cmp(t.get(), m.get()) > 0) break;
      if (mpz_divisible_p(m.get(), t.get()) == 0) continue;
      copies = mpz_remove(m.get(), m.get(), t.get());
    }
    mpz_ui_pow_ui(t.get(), d, copies);
    mpz_mul(k.get(), k.get(), t.get());
  }
  mpz_root(s.get(), m.get(), q);
  mpz_pow_ui(back.get(), s.get(), q);
  if (mpz_cmp(back.get(), m.get()) == 0) {
    mpz_mul(k.get(), k.get(), s.get());
    m = Mpz(1);
  }
  return {std::move(k), std::move(m)};
}

}  // namespace qv::pysym
