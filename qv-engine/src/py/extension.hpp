// The operator paths of the kinds that their own modules build (big floats, symbolic expressions,
// polynomials). Each module installs its entries once at start-up; an empty entry means the path
// declines, which is all the core needs while no value of those kinds can exist.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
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
  // The exact value (Int, BigInt or Fraction) of an Expr that is a Number node; nullopt for any
  // other expression. int() truncates a Number exactly rather than through its nearest float.
  std::optional<Value> (*expr_number)(const Value& expr) = nullptr;
  double (*mpf_to_f64)(const Value& mpf) = nullptr;
  Ordering (*mpf_cmp)(const Value& a, const Value& b) = nullptr;
  // An exact number or Expr as an Expr value (py_as_expr); nullopt for anything else.
  std::optional<Value> (*py_as_expr)(const Value& v) = nullptr;
  bool (*pysym_eq)(const Value& a, const Value& b) = nullptr;
  bool (*poly_eq)(const Value& a, const Value& b) = nullptr;
  // The truth value of an Expr, Poly or Mpf, one entry per kind: truthy[kind - ValueKind::Expr].
  std::array<bool (*)(const Value& v), 3> truthy{};
  // m[key] of a Match: a group's text, None for a group that did not take part, PyError::Index
  // for any other key. Empty: a Match is not subscriptable.
  PyResult (*match_getitem)(const Value& match, const Value& key) = nullptr;
  // The repr of a Pattern, Match, Expr, Poly or Mpf, one entry per kind so that each module installs
  // its own: repr[kind - ValueKind::Pattern]. An empty entry prints the runtime's fallback form.
  std::array<std::string (*)(const Value& v), 5> repr{};
  // The methods of a Pattern, Match, Expr or Poly, one entry per kind:
  // object_method[kind - ValueKind::Pattern]. The entry answers a name with the method's result or
  // its failure, and with nullopt a name that the kind does not have, for which the dispatcher gives
  // the kind's unknown-method failure (as it does when the entry is empty). A Pattern's search,
  // fullmatch and findall reach the entry only with a Str first argument.
  std::array<std::optional<PyResult> (*)(const Value& receiver, std::string_view name, std::span<const Value> args), 4>
      object_method{};
};

ExtensionPaths& extension_paths() noexcept;

}  // namespace qv::py
