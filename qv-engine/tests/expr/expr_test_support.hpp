// Helpers shared by the expression tests: trees from JSON text and a tolerant float comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "expr/expr.hpp"
#include "json/json.hpp"

namespace qv::expr::testing {

inline json::JsonValue json_of(std::string_view text) {
  auto parsed = json::json_parse(text);
  if (!parsed) {
    ADD_FAILURE() << "bad JSON in a test: " << text;
    return {};
  }
  return *parsed;
}

// The tree a valid node text reads as; a read failure is a test failure.
inline ExprTree tree_of(std::string_view text) {
  ExprResult<ExprTree> tree = expr_from_json(json_of(text));
  if (!tree) {
    ADD_FAILURE() << "cannot read " << text << ": " << tree.error();
    return expr_number(NAN);
  }
  return *tree;
}

// Equal within tolerance x max(|expected|, 1); NaN matches NaN and an infinity only itself.
// A tolerance of 0 asks for the exact double (a zero of either sign matching a zero).
inline bool close_to(double actual, double expected, double tolerance) {
  if (std::isnan(expected)) return std::isnan(actual);
  if (std::isinf(expected)) return actual == expected;
  return std::fabs(actual - expected) <= tolerance * std::fmax(std::fabs(expected), 1.0);
}

}  // namespace qv::expr::testing
