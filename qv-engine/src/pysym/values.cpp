// Wrapping expressions and polynomials as values, and reading values as expressions and polynomials.
#include "pysym/values.hpp"

#include <cmath>
#include <memory>

#include "py/convert.hpp"

namespace qv::pysym {

// Moves expressions and polynomials into records owned by runtime values, and reads them back out.
// Both readers go through expr_from_exact_value for anything but a Poly. This wrapper checks no
// depth; pysym_result does so before calling it.
py::Value value_from_expr(Expr e) {
  return py::adopt_object(py::ValueKind::Expr, std::make_unique<ExprRecord>(std::move(e)));
}

py::PyResult pysym_result(Expr e) {
  if (e.depth() > kMaxExprDepth) return std::unexpected(py::nesting_error());
  return value_from_expr(std::move(e));
}

py::Value value_from_poly(Poly p) {
  return py::adopt_object(py::ValueKind::Poly, std::make_unique<PolyRecord>(std::move(p)));
}

std::optional<Expr> expr_from_exact_value(const py::Value& v) {
  if (v.is(py::ValueKind::Expr)) return expr_of(v);
  if (v.is(py::ValueKind::Float)) {
    const double x = v.float_value();
    if (!std::isfinite(x)) return std::nullopt;
    // The ratio is that of the stored binary value: 0.5 gives 1/2, but 0.1 does not give 1/10.
    auto r = py::float_as_ratio(x);
    if (!r) return std::nullopt;
    return Expr::number(std::move(*r));
  }
  if (auto exact = py::py_as_exact(v)) return Expr::number(std::move(*exact));
  return std::nullopt;
}

py::PyResultOf<Expr> pysym_from_value(const py::Value& v) {
  if (v.is(py::ValueKind::Poly)) return poly_as_expr(poly_of(v));
  if (auto e = expr_from_exact_value(v)) return std::move(*e);
  return std::unexpected(
      py::type_error("cannot use " + std::string(py::py_type_name(v.kind())) + " as an expression"));
}

// An error is kept apart from an empty reading, which only says that v is no rational polynomial
// in gen.
py::PyResultOf<std::optional<Poly>> poly_from_value(std::string_view gen, const py::Value& v) {
  using Reading = std::optional<Poly>;
  // The copy keeps its own generator; gen is not compared with it.
  if (v.is(py::ValueKind::Poly)) return Reading(poly_of(v));
  auto e = expr_from_exact_value(v);
  if (!e) return Reading();
  QV_TRY(coeffs, poly_coeffs_of(*e, gen));
  if (!coeffs) return Reading();
  std::vector<Rational> rationals;
  rationals.reserve(coeffs->size());
  for (const Expr& c : *coeffs) {
    // With gen x, the coefficient y of x*y ends the reading here.
    if (!c.is(ExprKind::Number)) return Reading();
    rationals.push_back(c.value());
  }
  // Zeros can remain at the top of the list, and Poly's degree and zero test count on their
  // absence: [3, 0] becomes [3].
  poly_normalise(rationals);
  return Reading(Poly{std::move(rationals), std::string(gen), std::nullopt});
}

}  // namespace qv::pysym
