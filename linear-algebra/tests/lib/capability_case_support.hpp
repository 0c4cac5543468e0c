// One capability case run both ways a request reaches a compute and its check: through la_dispatch
// with typed inputs, and through engine_solve_json with the same inputs in a request, so the
// dispatcher's row, the pack's declaration and the engine's refusal texts are all held to one table.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "json/json.hpp"
#include "lib/dispatch.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace qv::la::test {

// expected: the outputs as compact JSON pairs, [["symbol",value],...], answered with a residual
// of at most `residual_at_most` (0.0: exactly 0); "refused: <message>" for a refusal; "withheld:
// <pairs>" for outputs whose check fails with FAIL_RESIDUAL; "not handled" for no answer.
// Inputs the engine's own coercion refuses first (NaN, ragged rows, a Bool) are run through the
// dispatcher only.
struct CapabilityCase {
  const char* name;
  std::string_view key;
  std::string inputs;  // a JSON object: symbol -> matrix (array of arrays), vector, or number
  std::string expected;
  double residual_at_most = 1e-12;
  bool through_engine = true;
};

inline json::JsonValue parse_json(std::string_view text) {
  auto parsed = json::json_parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(json::JsonValue());
}

// A JSON input as the engine's coercion would type it: an array of arrays is a matrix, any other
// array a vector, a number without '.' or exponent an integer, a bool a Bool.
inline py::TypedInput typed_input(const json::JsonValue& value) {
  auto number = [](const json::JsonValue& v) { return std::strtod(std::string(v.number_text()).c_str(), nullptr); };
  if (value.is_bool()) return value.as_bool();
  if (value.is_number()) {
    const std::string text(value.number_text());
    if (text.find_first_of(".eE") == std::string::npos) return static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10));
    return number(value);
  }
  const auto items = value.items();
  if (!items.empty() && items[0].is_array()) {
    py::InputMatrix rows;
    for (const json::JsonValue& row : items) {
      std::vector<double> entries;
      for (const json::JsonValue& x : row.items()) entries.push_back(number(x));
      rows.push_back(std::move(entries));
    }
    return rows;
  }
  py::InputVector entries;
  for (const json::JsonValue& x : items) entries.push_back(number(x));
  return entries;
}

inline std::string pairs_text(const pack::NativeOutputs& outputs) {
  json::JsonValue pairs = json::JsonValue::array();
  for (const auto& [symbol, value] : outputs) pairs.push(json::JsonValue::array({json::JsonValue::string(symbol), value}));
  return json::json_write(pairs);
}

inline void expect_dispatched(const CapabilityCase& c, const pack::InputMap& inputs) {
  const pack::NativeResult result = la_dispatch(c.key, inputs);
  if (c.expected == "not handled") {
    EXPECT_TRUE(std::holds_alternative<pack::NotHandled>(result));
    return;
  }
  if (c.expected.starts_with("refused: ")) {
    const auto* refused = std::get_if<pack::Refused>(&result);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ("refused: " + refused->message, c.expected);
    return;
  }
  const auto* solved = std::get_if<pack::Solved>(&result);
  ASSERT_NE(solved, nullptr);
  if (c.expected.starts_with("withheld: ")) {
    EXPECT_EQ("withheld: " + pairs_text(solved->outputs), c.expected);
    EXPECT_EQ(solved->residual, 1.0);
    return;
  }
  EXPECT_EQ(pairs_text(solved->outputs), c.expected);
  if (c.residual_at_most == 0.0) {
    EXPECT_EQ(solved->residual, 0.0);
  } else {
    EXPECT_LE(solved->residual, c.residual_at_most);
  }
}

inline std::string member_text(const json::JsonValue& object, std::string_view key) {
  const json::JsonValue* value = object.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string("<missing>");
}

inline std::string capability_name(std::string_view key) {
  for (const pack::Procedure& procedure : la_get_model().procedures)
    if (procedure.key == key) return procedure.name;
  return "<no such capability>";
}

inline void expect_engine_outcome(const CapabilityCase& c) {
  const std::string request =
      R"({"key": ")" + std::string(c.key) + R"(", "inputs": )" + c.inputs + R"(, "target": null})";
  const json::JsonValue outcome = parse_json(engine_solve_json(la_get_model(), request));
  const std::string code = member_text(outcome, "outcome");
  if (c.expected == "not handled" || c.expected.starts_with("withheld: ")) {
    EXPECT_EQ(code, "INTERNAL_ERROR");
    return;
  }
  if (c.expected.starts_with("refused: ")) {
    EXPECT_EQ(code, "INVALID_INPUT");
    const std::string refusal = c.expected.substr(std::string_view("refused: ").size());
    EXPECT_EQ(member_text(outcome, "message"), capability_name(c.key) + ": " + refusal + ".");
    return;
  }
  ASSERT_EQ(code, "SOLVED") << member_text(outcome, "message");
  const json::JsonValue* values = outcome.find("values");
  ASSERT_NE(values, nullptr);
  json::JsonValue pairs = json::JsonValue::array();
  for (const json::JsonValue& triple : values->items()) pairs.push(json::JsonValue::array({triple.items()[0], triple.items()[1]}));
  EXPECT_EQ(json::json_write(pairs), c.expected);
}

// Every case through la_dispatch, and through engine_solve_json unless marked otherwise.
inline void run_capability_cases(std::span<const CapabilityCase> cases) {
  for (const CapabilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const json::JsonValue inputs = parse_json(c.inputs);
    pack::InputMap map;
    for (const auto& member : inputs.members()) map.emplace(member.key, typed_input(member.value));
    expect_dispatched(c, map);
    if (c.through_engine) expect_engine_outcome(c);
  }
}

// Text builders for the size limits: "[0, 1, ..., n-1]" and the n x n matrix with `diagonal` on
// its diagonal and 0 elsewhere.
inline std::string ramp(int n) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i);
  return text + "]";
}

inline std::string diagonal(int rows, int columns, int value) {
  std::string text = "[";
  for (int r = 0; r < rows; ++r) {
    text += r ? ", [" : "[";
    for (int c = 0; c < columns; ++c) text += (c ? ", " : "") + std::to_string(r == c ? value : 0);
    text += "]";
  }
  return text + "]";
}

// The n x n identity as the outputs' compact JSON writes it: [[1.0,0.0],[0.0,1.0]].
inline std::string identity_json(int n) {
  std::string text = "[";
  for (int r = 0; r < n; ++r) {
    text += r ? ",[" : "[";
    for (int c = 0; c < n; ++c) text += std::string(c ? "," : "") + (r == c ? "1.0" : "0.0");
    text += "]";
  }
  return text + "]";
}

}  // namespace qv::la::test
