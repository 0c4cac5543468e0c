// The operators on symbolic operands. A Poly takes the polynomial way while both operands read
// as polynomials (and for ** a small integer exponent), else both fall back to expressions; an
// Expr with numbers takes the expression way. A division by zero is complex infinity here, never
// an error.
#include "pysym/operands.hpp"

#include "pysym/construct.hpp"
#include "pysym/values.hpp"

namespace qv::pysym {
namespace {

using py::PyResult;
using py::Value;
using py::ValueKind;

Expr combine(const Expr& l, const Expr& r, std::string_view op) {
  if (op == "+") return pysym_add({l, r});
  if (op == "-") return pysym_add({l, pysym_neg(r)});
  if (op == "*") return pysym_mul({l, r});
  if (op == "/") return r.is_zero() ? Expr::complex_infinity() : pysym_div(l, r);
  return pysym_pow(l, r);
}

PyResult expression_fallback(const Value& a, const Value& b, std::string_view op) {
  auto l = pysym_from_value(a);
  if (!l) return std::unexpected(l.error());
  auto r = pysym_from_value(b);
  if (!r) return std::unexpected(r.error());
  return pysym_result(combine(*l, *r, op));
}

// A Poly raised to an integer exponent 0..512, read through py_as_expr (so 2.0 and True count).
std::optional<std::uint32_t> polynomial_exponent(const Value& b) {
  if (b.is(ValueKind::Poly)) return std::nullopt;
  auto e = expr_from_exact_value(b);
  if (!e || !is_integer_number(*e)) return std::nullopt;
  if (e->value().sign() < 0 || compare(e->value(), Rational(kPolyPowerLimit)) > 0) return std::nullopt;
  return static_cast<std::uint32_t>(e->value().numerator().to_i64());
}

PyResult polynomial_way(const Value& a, const Value& b, std::string_view op) {
  const std::string& gen = a.is(ValueKind::Poly) ? poly_of(a).gen : poly_of(b).gen;
  if (op == "+" || op == "-" || op == "*") {
    QV_TRY(l, poly_from_value(gen, a));
    std::optional<Poly> r;
    if (l) {
      QV_TRY(read, poly_from_value(gen, b));
      r = std::move(read);
    }
    if (l && r) {
      if (op == "+") return value_from_poly(poly_add(*l, *r));
      if (op == "-") return value_from_poly(poly_add(*l, poly_neg(*r)));
      return value_from_poly(poly_mul(*l, *r));
    }
  } else if (op == "**" && a.is(ValueKind::Poly)) {
    if (auto n = polynomial_exponent(b)) {
      QV_TRY(power, poly_pow(poly_of(a), *n));
      return value_from_poly(std::move(power));
    }
  }
  return expression_fallback(a, b, op);
}

}  // namespace

std::optional<PyResult> pysym_binary_op(const Value& a, const Value& b, std::string_view op) {
  if (a.is(ValueKind::Poly) || b.is(ValueKind::Poly)) return polynomial_way(a, b, op);
  if (!a.is(ValueKind::Expr) && !b.is(ValueKind::Expr)) return std::nullopt;
  auto l = expr_from_exact_value(a);
  auto r = expr_from_exact_value(b);
  if (!l || !r) return std::unexpected(py::unsupported_operand(op));
  return pysym_result(combine(*l, *r, op));
}

}  // namespace qv::pysym
