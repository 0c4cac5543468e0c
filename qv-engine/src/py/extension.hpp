// The operator paths of the kinds that their own modules build (big floats, symbolic expressions,
// polynomials). Each module installs its entries once at start-up; an empty entry means the path
// declines, which is all the core needs while no value of those kinds can exist.
#pragma once

#include <optional>
#include <string_view>

#include "py/value.hpp"

namespace qv::py {

enum class Ordering : std::uint8_t { Less, Equal, Greater, Unordered };

struct ExtensionPaths {
  // Binary operator paths (operator text "+", "-", "*", "/", "**"); nullopt means declined.
  std::optional<PyResult> (*mpf_binary_op)(const Value& a, const Value& b, std::string_view op) = nullptr;
  std::optional<PyResult> (*pysym_binary_op)(const Value& a, const Value& b, std::string_view op) = nullptr;
  PyResult (*pysym_neg)(const Value& expr) = nullptr;
  PyResult (*poly_neg)(const Value& poly) = nullptr;
  // An Expr's numeric value, or its "Cannot convert expression to float" failure.
  PyResultOf<double> (*expr_as_f64)(const Value& expr) = nullptr;
  double (*mpf_to_f64)(const Value& mpf) = nullptr;
  Ordering (*mpf_cmp)(const Value& a, const Value& b) = nullptr;
  // An exact number or Expr as an Expr value (py_as_expr); nullopt for anything else.
  std::optional<Value> (*py_as_expr)(const Value& v) = nullptr;
  bool (*pysym_eq)(const Value& a, const Value& b) = nullptr;
  bool (*poly_eq)(const Value& a, const Value& b) = nullptr;
  bool (*truthy)(const Value& v) = nullptr;  // Expr, Poly and Mpf
};

ExtensionPaths& extension_paths() noexcept;

}  // namespace qv::py
