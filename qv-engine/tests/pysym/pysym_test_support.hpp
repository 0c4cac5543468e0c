// Test-only constructors of the symbolic kinds (the system itself never makes a first Symbol or
// Poly value) and short builders for expressions.
#pragma once

#include <string>

#include "py/records.hpp"
#include "pysym/construct.hpp"
#include "pysym/install.hpp"
#include "pysym/poly.hpp"
#include "pysym/print.hpp"
#include "pysym/values.hpp"

namespace qv::pysym::test {

inline Expr sym(std::string_view name) { return Expr::symbol(name); }
inline Expr num(std::int64_t n) { return Expr::integer(n); }
inline Expr num(std::int64_t p, std::int64_t q) {
  return Expr::number(Rational::from_parts(py::Mpz(p).get(), py::Mpz(q).get()));
}
inline Expr add(std::vector<Expr> terms) { return pysym_add(std::move(terms)); }
inline Expr mul(std::vector<Expr> factors) { return pysym_mul(std::move(factors)); }
inline Expr pow(Expr b, Expr e) { return pysym_pow(std::move(b), std::move(e)); }
inline Expr fn(FuncKind kind, Expr a) { return pysym_func(kind, std::move(a)); }
inline std::string text(const Expr& e) { return pysym_print(e); }

// A Symbol as a runtime value.
inline py::Value symbol_value(std::string_view name) {
  pysym_install();
  return value_from_expr(Expr::symbol(name));
}
inline py::Value expr_value(Expr e) {
  pysym_install();
  return value_from_expr(std::move(e));
}
// A Poly from an expression in gen: rational coefficients when they all are, else the
// expression coefficients.
inline py::Value poly_value(const Expr& e, std::string_view gen) {
  pysym_install();
  auto coeffs = *poly_coeffs_of(e, gen);
  Poly p{{}, std::string(gen), std::nullopt};
  bool rational = true;
  for (const Expr& c : *coeffs) rational = rational && c.is(ExprKind::Number);
  if (rational) {
    for (const Expr& c : *coeffs) p.coeffs.push_back(c.value());
    poly_normalise(p.coeffs);
  } else {
    p.expr_coeffs = *coeffs;
  }
  return value_from_poly(std::move(p));
}

}  // namespace qv::pysym::test
