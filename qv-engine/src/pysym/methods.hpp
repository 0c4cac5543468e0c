// The methods of expressions (as_expr, expand, integrate) and of polynomials (degree, as_expr,
// sqf_part, sqf_list, integrate), and the symbolic operations behind them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "py/value.hpp"
#include "pysym/expr.hpp"
#include "pysym/poly.hpp"

namespace qv::pysym {

// Expansion multiplies out products of sums and integer powers of sums up to the exponent 64.
// It fails with "a result beyond the size limit" rather than build more than kExpandTermLimit
// products in one multiplication.
py::PyResultOf<Expr> pysym_expand(const Expr& e);
py::PyResultOf<Expr> pysym_expand_mul(const Expr& a, const Expr& b);
inline constexpr std::int64_t kExpandPowerLimit = 64;
inline constexpr std::size_t kExpandTermLimit = 100'000;

// An antiderivative in x: polynomial terms, and c*f(u) for f sin, cos or exp of a linear u.
py::PyResultOf<Expr> pysym_integrate(const Expr& e, std::string_view x);
Expr pysym_integrate_coeffs(const std::vector<Expr>& coeffs, std::string_view x);
Expr pysym_subs(const Expr& e, std::string_view x, const Expr& v);
py::PyResultOf<std::string> pysym_variable_arg(const py::Value& v);

std::pair<Rational, std::vector<std::pair<Poly, std::int64_t>>> poly_sqf_list(const Poly& p);
Poly poly_sqf_part(const Poly& p);
Poly poly_integrate(const Poly& p);

// The method entries: the result, or nullopt for a name the kind does not have.
std::optional<py::PyResult> pysym_expr_method(const py::Value& receiver, std::string_view name,
                                              std::span<const py::Value> args);
std::optional<py::PyResult> pysym_poly_method(const py::Value& receiver, std::string_view name,
                                              std::span<const py::Value> args);

}  // namespace qv::pysym
