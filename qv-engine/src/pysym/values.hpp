// Expressions and polynomials as runtime values: the records behind the kinds Expr and Poly, and
// reading other values as expressions and as polynomials.
#pragma once

#include <optional>
#include <string_view>

#include "py/convert.hpp"
#include "py/records.hpp"
#include "pysym/expr.hpp"
#include "pysym/poly.hpp"

namespace qv::pysym {

struct ExprRecord final : py::ObjectRecord {
  explicit ExprRecord(Expr e) : expr(std::move(e)) {}
  Expr expr;
};

struct PolyRecord final : py::ObjectRecord {
  explicit PolyRecord(Poly p) : poly(std::move(p)) {}
  Poly poly;
};

py::Value value_from_expr(Expr e);

// The deepest expression a runtime value may hold, in levels of nodes. Printing, comparing and
// walking an expression recurse once per level, so an operation whose result would be deeper
// fails with the runtime's recursion error ("maximum recursion depth exceeded"), at the depth the
// runtime allows nested containers.
inline constexpr std::uint32_t kMaxExprDepth = py::kMaxNesting;
// The result of an operation that built e: its value, or that error when e is too deep.
py::PyResult pysym_result(Expr e);
py::Value value_from_poly(Poly p);

inline const Expr& expr_of(const py::Value& v) {
  assert(v.is(py::ValueKind::Expr));
  return v.record<ExprRecord>()->expr;
}
inline const Poly& poly_of(const py::Value& v) {
  assert(v.is(py::ValueKind::Poly));
  return v.record<PolyRecord>()->poly;
}

// A Bool, Int, BigInt, Fraction or finite Float as the Number of its exact value, an Expr as
// itself; nothing for every other kind.
std::optional<Expr> expr_from_exact_value(const py::Value& v);
// As expr_from_exact_value, a Poly as its expression form, else the Type error "cannot use <type>
// as an expression".
py::PyResultOf<Expr> pysym_from_value(const py::Value& v);
// A Poly value as it is (a copy), or a number or an Expr whose coefficients in gen are all
// rational; nullopt for anything else; the size-limit error of a power in it (see poly.hpp).
py::PyResultOf<std::optional<Poly>> poly_from_value(std::string_view gen, const py::Value& v);

}  // namespace qv::pysym
