// The Expr and Poly paths of the runtime's operators, conversions, equality, text forms and methods.
#include "pysym/install.hpp"

#include "py/extension.hpp"
#include "pysym/construct.hpp"
#include "pysym/eval.hpp"
#include "pysym/methods.hpp"
#include "pysym/operands.hpp"
#include "pysym/print.hpp"
#include "pysym/values.hpp"

namespace qv::pysym {
namespace {

using py::PyResult;
using py::Value;
using py::ValueKind;

// Index into the repr and object_method tables, which count from Pattern. The subtraction is
// unsigned, so a kind below Pattern in the enum would wrap to a huge index.
constexpr std::size_t object_slot(ValueKind kind) {
  return static_cast<std::size_t>(kind) - static_cast<std::size_t>(ValueKind::Pattern);
}
// The truthy table counts from Expr instead, so the two slot functions are not interchangeable.
constexpr std::size_t truthy_slot(ValueKind kind) {
  return static_cast<std::size_t>(kind) - static_cast<std::size_t>(ValueKind::Expr);
}

PyResult expr_neg(const Value& v) { return pysym_result(pysym_neg(expr_of(v))); }
PyResult poly_negate(const Value& v) { return value_from_poly(poly_neg(poly_of(v))); }

py::PyResultOf<double> expr_as_f64(const Value& v) {
  if (auto x = pysym_eval_f64(expr_of(v), no_symbols)) return *x;
  return std::unexpected(py::type_error("Cannot convert expression to float"));
}

// A whole value becomes an int and any other rational a fraction: 6/3 gives 2, while 3/2 stays a
// fraction. An expression that is not a plain number, such as x + 1, gives nullopt.
std::optional<Value> expr_number(const Value& v) {
  const Expr& e = expr_of(v);
  if (!e.is(ExprKind::Number)) return std::nullopt;
  if (e.value().is_integer()) return py::int_normalise(e.value().numerator());
  return py::make_fraction(e.value());
}

std::optional<Value> as_expr_value(const Value& v) {
  if (v.is(ValueKind::Expr)) return v;
  if (auto e = expr_from_exact_value(v)) return value_from_expr(std::move(*e));
  return std::nullopt;
}

bool expr_values_eq(const Value& a, const Value& b) { return pysym_eq(expr_of(a), expr_of(b)); }

// Coefficients are compared position by position, so equality relies on normalised lists: a
// trailing zero would make equal polynomials differ in size. The generator counts too, so x**2 in
// x is not equal to y**2 in y.
bool poly_values_eq(const Value& a, const Value& b) {
  const Poly& x = poly_of(a);
  const Poly& y = poly_of(b);
  if (x.gen != y.gen || x.coeffs.size() != y.coeffs.size()) return false;
  for (std::size_t i = 0; i < x.coeffs.size(); ++i) {
    if (!(x.coeffs[i] == y.coeffs[i])) return false;
  }
  // Presence must agree before either optional is dereferenced below.
  if (x.expr_coeffs.has_value() != y.expr_coeffs.has_value()) return false;
  if (!x.expr_coeffs) return true;
  if (x.expr_coeffs->size() != y.expr_coeffs->size()) return false;
  for (std::size_t i = 0; i < x.expr_coeffs->size(); ++i) {
    if (!pysym_eq((*x.expr_coeffs)[i], (*y.expr_coeffs)[i])) return false;
  }
  return true;
}

// Zero as a plain number is the one false expression; a symbol is true whatever value it may later
// take.
bool expr_truthy(const Value& v) {
  const Expr& e = expr_of(v);
  return !e.is(ExprKind::Number) || !e.value().is_zero();
}

// The zero polynomial is the empty list, because normalising drops trailing zeros.
bool poly_truthy(const Value& v) { return !poly_of(v).coeffs.empty(); }

std::string expr_repr(const Value& v) { return pysym_print(expr_of(v)); }

std::string poly_repr(const Value& v) {
  const Poly& p = poly_of(v);
  return "Poly(" + pysym_print(poly_as_expr(p)) + ", " + p.gen + ", domain='QQ')";
}

void install() {
  py::ExtensionPaths& paths = py::extension_paths();
  paths.pysym_binary_op = pysym_binary_op;
  paths.pysym_neg = expr_neg;
  paths.poly_neg = poly_negate;
  paths.expr_as_f64 = expr_as_f64;
  paths.expr_number = expr_number;
  paths.py_as_expr = as_expr_value;
  paths.pysym_eq = expr_values_eq;
  paths.poly_eq = poly_values_eq;
  // truthy takes truthy_slot, the two tables after it object_slot; swapping them would fill
  // another kind's entry.
  paths.truthy[truthy_slot(ValueKind::Expr)] = expr_truthy;
  paths.truthy[truthy_slot(ValueKind::Poly)] = poly_truthy;
  paths.repr[object_slot(ValueKind::Expr)] = expr_repr;
  paths.repr[object_slot(ValueKind::Poly)] = poly_repr;
  paths.object_method[object_slot(ValueKind::Expr)] = pysym_expr_method;
  paths.object_method[object_slot(ValueKind::Poly)] = pysym_poly_method;
}

}  // namespace

void pysym_install() {
  // The static's initialiser runs install() on the first call, and the language guards it against
  // concurrent first calls. The comma gives the void call a bool to store.
  static const bool installed = (install(), true);
  (void)installed;
}

}  // namespace qv::pysym
