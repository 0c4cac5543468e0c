// Expansion, integration, substitution and square-free factoring, and the method entries of
// the Expr and Poly kinds. Receivers are never changed.
#include "pysym/methods.hpp"

#include <limits>

#include "py/records.hpp"
#include "pysym/construct.hpp"
#include "pysym/values.hpp"

namespace qv::pysym {
namespace {

using py::PyResult;
using py::Value;
using py::ValueKind;

// A non-sum counts as one term, so callers can loop without a special case; factors_of does the
// same for products.
std::vector<Expr> terms_of(const Expr& e) {
  if (e.is(ExprKind::Add)) return {e.items().begin(), e.items().end()};
  return {e};
}

std::vector<Expr> factors_of(const Expr& e) {
  if (e.is(ExprKind::Mul)) return {e.items().begin(), e.items().end()};
  return {e};
}

py::PyError non_polynomial() { return py::unsupported_error("integrate of a non-polynomial"); }

// c*F(u)/k for one term c*f(u) with f sin, cos or exp and u linear in x.
py::PyResultOf<Expr> integrate_function_term(const Expr& term, std::string_view x) {
  std::vector<Expr> with_x, others;
  // Splits the factors by whether they contain x. Exactly one may: 3*y*sin(x) passes with c = 3*y,
  // while x*sin(x) has two and is refused.
  for (const Expr& f : factors_of(term)) (pysym_has_symbol(f, x) ? with_x : others).push_back(f);
  if (with_x.size() != 1) return std::unexpected(non_polynomial());
  // For a bare sin(x) this list is empty, which relies on the empty product being 1.
  const Expr c = pysym_mul(std::move(others));
  const Expr& f = with_x.front();

  std::optional<FuncKind> kind;
  std::optional<Expr> u;
  // The exponential can arrive as a function node or as a power of E; both end up as kind Exp with
  // the argument in u.
  if (f.is(ExprKind::Func) &&
      (f.func() == FuncKind::Sin || f.func() == FuncKind::Cos || f.func() == FuncKind::Exp)) {
    kind = f.func();
    u = f.arg();
  } else if (f.is(ExprKind::Pow) && f.base().is(ExprKind::E)) {
    kind = FuncKind::Exp;
    u = f.exponent();
  } else {
    return std::unexpected(non_polynomial());
  }
  // Two coefficients mean degree one, as 3*x + 2 reads as [2, 3]. The reader can leave zeros at
  // the end of its list, so the slope is tested as well, since it becomes the divisor.
  QV_TRY(expanded, pysym_expand(*u));
  QV_TRY(coeffs, poly_coeffs_of(expanded, x));
  if (!coeffs || coeffs->size() != 2 || (*coeffs)[1].is_zero()) return std::unexpected(non_polynomial());
  const Expr& k = (*coeffs)[1];

  // Differentiating F(u) brings out the slope k by the chain rule, so the result is divided by it:
  // sin(3*x + 2) gives -cos(3*x + 2)/3.
  Expr antiderivative = *kind == FuncKind::Sin   ? pysym_neg(pysym_func(FuncKind::Cos, *u))
                        : *kind == FuncKind::Cos ? pysym_func(FuncKind::Sin, *u)
                                                 : pysym_func(FuncKind::Exp, *u);
  return pysym_div(pysym_mul({c, std::move(antiderivative)}), k);
}

// Expects exactly (variable, lower, upper), which expr_integrate checks. The value is F(upper) -
// F(lower), expanded at the end: x**2 from 0 to 3 gives 27/3 - 0 = 9. The limits may be symbolic.
PyResult definite_integral(const Expr& e, const std::vector<Value>& limits) {
  QV_TRY(variable, pysym_variable_arg(limits[0]));
  QV_TRY(lower, pysym_from_value(limits[1]));
  QV_TRY(upper, pysym_from_value(limits[2]));
  QV_TRY(antiderivative, pysym_integrate(e, variable));
  Expr difference = pysym_add({pysym_subs(antiderivative, variable, upper),
                               pysym_neg(pysym_subs(antiderivative, variable, lower))});
  QV_TRY(expanded, pysym_expand(difference));
  return pysym_result(std::move(expanded));
}

PyResult expr_integrate(const Expr& e, std::span<const Value> args) {
  if (args.empty()) return std::unexpected(py::unsupported_error("integrate without a variable"));
  const Value& arg = args[0];
  // A tuple of another length falls through to pysym_variable_arg, which rejects it with a type
  // error.
  if (arg.is(ValueKind::Tuple) && py::tuple_items(arg).size() == 3) return definite_integral(e, py::tuple_items(arg));
  QV_TRY(variable, pysym_variable_arg(arg));
  QV_TRY(antiderivative, pysym_integrate(e, variable));
  QV_TRY(expanded, pysym_expand(antiderivative));
  return pysym_result(std::move(expanded));
}

// Builds (leading coefficient, [(factor, multiplicity), ...]); a constant polynomial gives an
// empty list.
Value sqf_list_value(const Poly& p) {
  auto [lc, factors] = poly_sqf_list(p);
  std::vector<Value> items;
  items.reserve(factors.size());
  for (auto& [factor, multiplicity] : factors)
    items.push_back(py::make_tuple({value_from_poly(std::move(factor)), Value::int64(multiplicity)}));
  return py::make_tuple({value_from_expr(Expr::number(std::move(lc))), py::make_list(std::move(items))});
}

}  // namespace

py::PyResultOf<Expr> pysym_expand(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.items().size());
      for (const Expr& t : e.items()) {
        QV_TRY(expanded, pysym_expand(t));
        terms.push_back(std::move(expanded));
      }
      return pysym_add(std::move(terms));
    }
    case ExprKind::Mul: {
      Expr product = Expr::integer(1);
      // Distributes one expanded factor at a time over the product so far, so the term limit
      // applies to each multiplication.
      for (const Expr& f : e.items()) {
        QV_TRY(expanded, pysym_expand(f));
        QV_TRY(next, pysym_expand_mul(product, expanded));
        product = std::move(next);
      }
      return product;
    }
    case ExprKind::Pow: {
      QV_TRY(base, pysym_expand(e.base()));
      const Expr& n = e.exponent();
      // Only a sum raised to an integer from 1 to 64 is multiplied out; other powers keep their
      // exponent over the expanded base. The range test comes first, so to_i64 below sees a small
      // number.
      if (base.is(ExprKind::Add) && is_integer_number(n) && n.value().sign() > 0 &&
          compare(n.value(), Rational(kExpandPowerLimit)) <= 0) {
        Expr product = Expr::integer(1);
        for (std::int64_t i = n.value().numerator().to_i64(); i > 0; --i) {
          QV_TRY(next, pysym_expand_mul(product, base));
          product = std::move(next);
        }
        return product;
      }
      return pysym_pow(std::move(base), n);
    }
    case ExprKind::Func: {
      QV_TRY(argument, pysym_expand(e.arg()));
      return pysym_func(e.func(), std::move(argument));
    }
    default: return e;
  }
}

// Distributes over the top-level terms alone, so callers expand both operands first. The limit
// counts products before they are summed: 400 by 250 terms is exactly 100,000 and passes, 401 by
// 250 is refused.
py::PyResultOf<Expr> pysym_expand_mul(const Expr& a, const Expr& b) {
  const std::vector<Expr> left = terms_of(a), right = terms_of(b);
  // (a1 + ... + an)**64 of a handful of terms already has millions of terms: refuse before
  // building them rather than run out of memory.
  if (left.size() * right.size() > kExpandTermLimit)
    return std::unexpected(py::unsupported_error(std::string(py::kBeyondSizeLimit)));
  std::vector<Expr> products;
  products.reserve(left.size() * right.size());
  for (const Expr& s : left) {
    for (const Expr& t : right) products.push_back(pysym_mul({s, t}));
  }
  return pysym_add(std::move(products));
}

// Expanding first turns products of sums into separate terms. A result that reads wholly as a
// polynomial is integrated at once; otherwise each term goes either to the polynomial part or to
// integrate_function_term, and one unsupported term fails the whole call. x + sin(2*x) gives
// x**2/2 - cos(2*x)/2, without a constant of integration.
py::PyResultOf<Expr> pysym_integrate(const Expr& e, std::string_view x) {
  QV_TRY(f, pysym_expand(e));
  const auto whole = poly_coeffs_of(f, x);
  // There are three outcomes: an error such as a power beyond the size limit, an empty reading for
  // a non-polynomial, or the coefficients. Only the empty reading goes on to the term-by-term
  // split.
  if (!whole) return std::unexpected(whole.error());
  if (whole->has_value()) return pysym_integrate_coeffs(**whole, x);
  std::vector<Expr> pieces, polynomial_part;
  for (const Expr& term : terms_of(f)) {
    QV_TRY(term_coeffs, poly_coeffs_of(term, x));
    if (term_coeffs) {
      polynomial_part.push_back(term);
      continue;
    }
    QV_TRY(piece, integrate_function_term(term, x));
    pieces.push_back(std::move(piece));
  }
  if (!polynomial_part.empty()) {
    QV_TRY(coeffs, poly_coeffs_of(pysym_add(std::move(polynomial_part)), x));
    if (!coeffs) return std::unexpected(non_polynomial());
    pieces.push_back(pysym_integrate_coeffs(*coeffs, x));
  }
  return pysym_add(std::move(pieces));
}

// The coefficient of x**i moves to x**(i+1) and is divided by i+1: [2, 0, 3] gives 2*x + x**3. The
// fraction 1/(i+1) is already in lowest terms, so it needs no reduction.
Expr pysym_integrate_coeffs(const std::vector<Expr>& coeffs, std::string_view x) {
  std::vector<Expr> terms;
  terms.reserve(coeffs.size());
  for (std::size_t i = 0; i < coeffs.size(); ++i) {
    const auto power = static_cast<std::int64_t>(i + 1);
    terms.push_back(pysym_mul({pysym_mul({coeffs[i], Expr::number(Rational::from_small_canonical(1, power))}),
                               pysym_pow(Expr::symbol(x), Expr::integer(power))}));
  }
  return pysym_add(std::move(terms));
}

// Rebuilds the tree through the pysym constructors instead of editing nodes. The inserted v is not
// searched again, so replacing x by x + 1 ends after one pass.
Expr pysym_subs(const Expr& e, std::string_view x, const Expr& v) {
  switch (e.kind()) {
    case ExprKind::Symbol: return e.name() == x ? v : e;
    case ExprKind::Add:
    case ExprKind::Mul: {
      std::vector<Expr> parts;
      parts.reserve(e.items().size());
      for (const Expr& item : e.items()) parts.push_back(pysym_subs(item, x, v));
      return e.is(ExprKind::Add) ? pysym_add(std::move(parts)) : pysym_mul(std::move(parts));
    }
    case ExprKind::Pow: return pysym_pow(pysym_subs(e.base(), x, v), pysym_subs(e.exponent(), x, v));
    case ExprKind::Func: return pysym_func(e.func(), pysym_subs(e.arg(), x, v));
    default: return e;
  }
}

py::PyResultOf<std::string> pysym_variable_arg(const Value& v) {
  if (v.is(ValueKind::Str)) return std::string(py::str_view(v));
  if (v.is(ValueKind::Expr) && expr_of(v).is(ExprKind::Symbol)) return std::string(expr_of(v).name());
  return std::unexpected(py::type_error("a variable is expected"));
}

// Yun's square-free factorisation over the rationals.
std::pair<Rational, std::vector<std::pair<Poly, std::int64_t>>> poly_sqf_list(const Poly& p) {
  std::vector<std::pair<Poly, std::int64_t>> factors;
  // Zero has no leading coefficient to read, and a constant has no factors, so both return before
  // the division steps.
  if (p.is_zero()) return {Rational(0), std::move(factors)};
  const Rational lc = p.coeffs.back();
  if (p.size() == 1) return {lc, std::move(factors)};
  // Working on the monic form keeps lc apart: p equals lc times the product of the factors raised
  // to their multiplicities.
  const Poly f = poly_monic(p);
  const Poly df = poly_diff(f);
  // a0 holds the repeated factors with multiplicity one lower, so b = f/a0 has each distinct
  // factor once. For (x-1)**2*(x+2), a0 is x-1 and b is (x-1)*(x+2).
  const Poly a0 = poly_gcd(f, df);
  Poly b = poly_divmod(f, a0).first;
  Poly c = poly_divmod(df, a0).first;
  Poly d = poly_add(c, poly_neg(poly_diff(b)));
  // On pass i the gcd of b and d is the product of the factors of multiplicity exactly i, which is
  // then divided out of b. In the example, pass 1 takes x+2 and leaves d = 0; pass 2 takes x-1 and
  // b becomes 1, which ends the loop.
  for (std::int64_t i = 1; b.size() >= 2; ++i) {
    Poly a = poly_gcd(b, d);
    // A constant gcd means no factor has this multiplicity; i still advances, so x**2 yields
    // nothing on pass 1 and x on pass 2.
    if (a.size() >= 2) factors.emplace_back(a, i);
    b = poly_divmod(b, a).first;
    c = poly_divmod(d, a).first;
    d = poly_add(c, poly_neg(poly_diff(b)));
  }
  return {lc, std::move(factors)};
}

Poly poly_sqf_part(const Poly& p) {
  // The zero polynomial must stop here: its gcd with its derivative is zero, and poly_divmod reads
  // the divisor's last coefficient.
  if (p.size() <= 1) return poly_monic(p);
  return poly_monic(poly_divmod(p, poly_gcd(p, poly_diff(p))).first);
}

Poly poly_integrate(const Poly& p) {
  std::vector<Rational> out;
  if (!p.is_zero()) {
    out.reserve(p.size() + 1);
    // The new constant term is zero, which shifts the others up one place: [2, 0, 3] becomes [0,
    // 2, 0, 1].
    out.emplace_back();
    for (std::size_t i = 0; i < p.size(); ++i)
      out.push_back(p.coeffs[i] / Rational(static_cast<std::int64_t>(i + 1)));
  }
  poly_normalise(out);
  return Poly{std::move(out), p.gen, std::nullopt};
}

std::optional<PyResult> pysym_expr_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  const Expr& e = expr_of(receiver);
  if (name == "as_expr") return receiver;
  if (name == "expand") {
    auto expanded = pysym_expand(e);
    // A failure is returned as a present result holding the error, because nullopt would mean that
    // the method does not exist.
    if (!expanded) return PyResult(std::unexpected(expanded.error()));
    return pysym_result(std::move(*expanded));
  }
  if (name == "integrate") return expr_integrate(e, args);
  return std::nullopt;
}

std::optional<PyResult> pysym_poly_method(const Value& receiver, std::string_view name, std::span<const Value>) {
  const Poly& p = poly_of(receiver);
  // With symbolic coefficients just degree and as_expr are offered; the other methods compute on
  // the rational list, so their names are declined here.
  if (p.expr_coeffs) {
    const std::vector<Expr>& coeffs = *p.expr_coeffs;
    if (name == "degree") return Value::int64(static_cast<std::int64_t>(coeffs.size()) - 1);
    if (name == "as_expr") {
      std::vector<Expr> terms;
      for (std::size_t i = 0; i < coeffs.size(); ++i)
        terms.push_back(pysym_mul({coeffs[i], pysym_pow(Expr::symbol(p.gen), Expr::integer(static_cast<std::int64_t>(i)))}));
      return pysym_result(pysym_add(std::move(terms)));
    }
    return std::nullopt;
  }
  if (name == "degree") {
    // The zero polynomial has degree minus infinity, a float, where the other degrees are ints.
    if (p.is_zero()) return Value::float64(-std::numeric_limits<double>::infinity());
    return Value::int64(static_cast<std::int64_t>(p.size()) - 1);
  }
  if (name == "as_expr") return value_from_expr(poly_as_expr(p));
  if (name == "sqf_part") return value_from_poly(poly_sqf_part(p));
  if (name == "sqf_list") return sqf_list_value(p);
  if (name == "integrate") return value_from_poly(poly_integrate(p));
  return std::nullopt;
}

}  // namespace qv::pysym
