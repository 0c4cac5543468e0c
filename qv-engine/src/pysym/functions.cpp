// The fifteen functions applied to an expression: exact values at multiples of pi/6 and pi/4,
// a few exact inverse and hyperbolic values, parity by a leading minus sign, exp and log as
// inverses, and absolute values. Anything else stays an unevaluated Func.
#include "pysym/construct.hpp"

namespace qv::pysym {
namespace {

Rational half() { return Rational::from_small_canonical(1, 2); }

// (1/2)*n**(1/2), built through the constructors.
Expr half_root(std::int64_t n) {
  return pysym_mul({pysym_pow(Expr::integer(n), Expr::number(half())), pysym_pow(Expr::integer(2), Expr::integer(-1))});
}

// The u of a = u*pi, for the trigonometric kinds.
std::optional<Rational> pi_coefficient(const Expr& a) {
  if (a.is(ExprKind::Pi)) return Rational(1);
  if (a.is_zero()) return Rational(0);
  if (a.is(ExprKind::Mul) && a.items().size() == 2 && a.items()[0].is(ExprKind::Number) && a.items()[1].is(ExprKind::Pi))
    return a.items()[0].value();
  return std::nullopt;
}

std::optional<Expr> trigonometric_value(FuncKind kind, const Rational& u) {
  auto s = pysym_sin_pi(u);
  auto o = pysym_sin_pi(u + half());
  if (!s || !o) return std::nullopt;
  switch (kind) {
    case FuncKind::Sin: return *s;
    case FuncKind::Cos: return *o;
    case FuncKind::Tan: return o->is_zero() ? Expr::complex_infinity() : pysym_div(*s, *o);
    case FuncKind::Sec: return o->is_zero() ? Expr::complex_infinity() : pysym_div(Expr::integer(1), *o);
    case FuncKind::Csc: return s->is_zero() ? Expr::complex_infinity() : pysym_div(Expr::integer(1), *s);
    case FuncKind::Cot: return s->is_zero() ? Expr::complex_infinity() : pysym_div(*o, *s);
    default: return std::nullopt;
  }
}

bool is_even_function(FuncKind kind) {
  return kind == FuncKind::Cos || kind == FuncKind::Sec || kind == FuncKind::Cosh;
}

// f(-x) as f(x) or -f(x) when the argument reads as negative, else the unevaluated node.
Expr with_parity(FuncKind kind, Expr a) {
  if (auto m = pysym_extract_minus(a)) {
    Expr inner = pysym_func(kind, std::move(*m));
    return is_even_function(kind) ? inner : pysym_neg(std::move(inner));
  }
  return Expr::func_node(kind, std::move(a));
}

}  // namespace

Expr pysym_func(FuncKind kind, Expr a) {
  if (a.is(ExprKind::ComplexInfinity))
    return kind == FuncKind::Log || kind == FuncKind::Abs ? Expr::complex_infinity() : Expr::nan();
  if (a.is(ExprKind::NaN)) return Expr::nan();
  switch (kind) {
    case FuncKind::Sin:
    case FuncKind::Cos:
    case FuncKind::Tan:
    case FuncKind::Sec:
    case FuncKind::Csc:
    case FuncKind::Cot:
      if (auto u = pi_coefficient(a)) {
        if (auto v = trigonometric_value(kind, *u)) return std::move(*v);
      }
      return with_parity(kind, std::move(a));
    case FuncKind::Asin:
    case FuncKind::Atan:
    case FuncKind::Sinh:
    case FuncKind::Tanh: {
      if (a.is_zero()) return Expr::integer(0);
      if (kind == FuncKind::Asin || kind == FuncKind::Atan) {
        const std::int64_t quarter_turns = kind == FuncKind::Asin ? 2 : 4;
        if (a.is_number(1)) return pysym_div(Expr::pi(), Expr::integer(quarter_turns));
        if (a.is_number(-1)) return pysym_neg(pysym_div(Expr::pi(), Expr::integer(quarter_turns)));
      }
      return with_parity(kind, std::move(a));
    }
    case FuncKind::Acos:
      if (a.is_zero()) return pysym_div(Expr::pi(), Expr::integer(2));
      if (a.is_number(1)) return Expr::integer(0);
      if (a.is_number(-1)) return Expr::pi();
      return Expr::func_node(kind, std::move(a));
    case FuncKind::Cosh:
      if (a.is_zero()) return Expr::integer(1);
      return with_parity(kind, std::move(a));
    case FuncKind::Exp:
      if (a.is_zero()) return Expr::integer(1);
      if (pysym_is_one(a)) return Expr::e();
      if (a.is(ExprKind::Func) && a.func() == FuncKind::Log) return a.arg();
      return Expr::func_node(kind, std::move(a));
    case FuncKind::Log:
      if (a.is_number(1)) return Expr::integer(0);
      if (a.is_zero()) return Expr::complex_infinity();
      if (a.is(ExprKind::E)) return Expr::integer(1);
      if (a.is(ExprKind::Func) && a.func() == FuncKind::Exp) return a.arg();
      return Expr::func_node(kind, std::move(a));
    case FuncKind::Abs:
      if (a.is(ExprKind::Number)) return Expr::number(a.value().abs());
      if (auto m = pysym_extract_minus(a)) return pysym_func(FuncKind::Abs, std::move(*m));
      if (a.is(ExprKind::Pow) && is_even_integer_number(a.exponent())) return a;
      if (a.is(ExprKind::Func) && a.func() == FuncKind::Abs) return a;
      return Expr::func_node(kind, std::move(a));
  }
  return Expr::func_node(kind, std::move(a));
}

std::optional<Expr> pysym_sin_pi(const Rational& u) {
  // x = u mod 2 in [0, 2): the remainder truncated toward zero, lifted when negative.
  const Rational two(2);
  Rational x = u - Rational::from_mpz((u / two).trunc().get()) * two;
  if (x.sign() < 0) x = x + two;
  std::int64_t sign = 1;
  if (compare(x, Rational(1)) >= 0) {
    sign = -1;
    x = x - Rational(1);
  }
  if (compare(x, half()) > 0) x = Rational(1) - x;
  std::optional<Expr> v;
  if (x.is_zero()) {
    v = Expr::integer(0);
  } else if (x == Rational::from_small_canonical(1, 6)) {
    v = Expr::number(half());
  } else if (x == Rational::from_small_canonical(1, 4)) {
    v = half_root(2);
  } else if (x == Rational::from_small_canonical(1, 3)) {
    v = half_root(3);
  } else if (x == half()) {
    v = Expr::integer(1);
  } else {
    return std::nullopt;
  }
  return pysym_mul({Expr::integer(sign), std::move(*v)});
}

bool pysym_is_negative_form(const Expr& e) {
  if (pysym_split_coeff(e).first.sign() < 0) return true;
  if (e.is(ExprKind::Add)) {
    for (const Expr& t : e.items()) {
      if (t.is(ExprKind::Number)) continue;
      return pysym_split_coeff(t).first.sign() < 0;
    }
  }
  return false;
}

std::optional<Expr> pysym_extract_minus(const Expr& e) {
  if (!pysym_is_negative_form(e)) return std::nullopt;
  Expr m = pysym_neg(e);
  if (pysym_is_negative_form(m) && pysym_cmp(m, e) > 0) return std::nullopt;
  return m;
}

bool pysym_is_one(const Expr& e) { return e.is_number(1); }

}  // namespace qv::pysym
