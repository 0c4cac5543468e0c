// Helpers for the capability tests: a capability run as the dispatcher runs it (declared inputs in
// the pack's order, compute, then check) and a one-line description of the answer.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "pack/native.hpp"
#include "procedures/common/capability.hpp"
#include "procedures/common/check.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"

namespace qv::la {

inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A JSON number text as a double (the shortest text reads back to the same double).
inline double read_double(std::string_view text) {
  double x = 0;
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
}

// The numbers of a JSON output, flattened row by row; nothing when some entry is not a number.
inline std::optional<std::vector<double>> numbers_of(const json::JsonValue& value) {
  if (value.is_number()) return std::vector<double>{read_double(value.number_text())};
  if (!value.is_array()) return std::nullopt;
  std::vector<double> out;
  for (const json::JsonValue& item : value.items()) {
    auto inner = numbers_of(item);
    if (!inner) return std::nullopt;
    out.insert(out.end(), inner->begin(), inner->end());
  }
  return out;
}

// A compute, its check and its input symbols in the pack's order.
struct CapabilityUnderTest {
  std::vector<std::string> order;
  ComputeFn compute;
  CheckFn check;
};

inline pack::NativeResult run_capability(const CapabilityUnderTest& capability, const pack::InputMap& inputs) {
  std::vector<py::Value> values;
  for (const std::string& symbol : capability.order) values.push_back(py::py_from_input(inputs.at(symbol)));
  return capability.check(capability.compute(values), inputs);
}

// "symbol=<JSON> ..." for Solved, "Refused <message>" or "NotHandled".
inline std::string describe_outputs(const pack::NativeResult& r) {
  if (const auto* refused = std::get_if<pack::Refused>(&r)) return "Refused " + refused->message;
  if (std::holds_alternative<pack::NotHandled>(r)) return "NotHandled";
  std::string text;
  for (const auto& [symbol, value] : std::get<pack::Solved>(r).outputs)
    text += (text.empty() ? "" : " ") + symbol + "=" + json::json_write(value);
  return text;
}

// The residual of a Solved answer; NaN for anything else.
inline double residual_of(const pack::NativeResult& r) {
  const auto* solved = std::get_if<pack::Solved>(&r);
  return solved ? solved->residual : kNan;
}

// A residual that must only pass the engine's bound (the check's own float rounding).
inline constexpr double kPasses = -1.0;

// The answer described as `expected`; a Solved one with the residual `residual` exactly, or at most
// 1e-9 for kPasses.
inline void expect_answer(const pack::NativeResult& result, const std::string& expected, double residual) {
  EXPECT_EQ(describe_outputs(result), expected);
  if (!std::holds_alternative<pack::Solved>(result)) return;
  if (residual == kPasses) {
    EXPECT_LE(residual_of(result), 1e-9);
  } else {
    EXPECT_EQ(residual_of(result), residual);
  }
}

using Compute = ComputeFn;
using Check = CheckFn;

inline pack::NativeResult dispatch(Compute compute, Check check, const std::vector<std::string>& symbols,
                                   const pack::InputMap& inputs) {
  return run_capability(CapabilityUnderTest{symbols, compute, check}, inputs);
}

// "Solved <residual> <symbol>=<JSON> ...", "Refused <message>" or "NotHandled".
inline std::string describe(const pack::NativeResult& r) {
  const auto* solved = std::get_if<pack::Solved>(&r);
  if (solved == nullptr) return describe_outputs(r);
  const std::string outputs = describe_outputs(r);
  return "Solved " + la_residual_text(solved->residual) + (outputs.empty() ? "" : " " + outputs);
}

using Inputs = std::vector<std::pair<std::string, py::TypedInput>>;

inline pack::InputMap map_of(const Inputs& inputs) {
  pack::InputMap map;
  for (const auto& [symbol, input] : inputs) map.emplace(symbol, input);
  return map;
}

inline py::Value floats(const py::InputVector& v) { return py::py_from_input(py::TypedInput(v)); }
inline py::Value float_rows(const py::InputMatrix& m) { return py::py_from_input(py::TypedInput(m)); }

// A result dict as a compute returns it, the entries in the given order.
inline py::Value result_dict(std::initializer_list<std::pair<std::string_view, py::Value>> entries) {
  std::vector<std::pair<py::Value, py::Value>> items;
  for (const auto& [key, value] : entries) items.emplace_back(py::make_str(key), value);
  return py::make_dict(std::move(items));
}

// describe(result) against `expected`, whose residual may also be "pass" (any residual of at most
// 1e-9, the engine's bound: rounding of the check's own float arithmetic) or "fail" (above it, or
// NaN); an `expected` ending in "..." is compared up to there only.
inline void expect_described(const pack::NativeResult& result, std::string_view expected, std::string_view name) {
  const std::string text = describe(result);
  if (expected.ends_with("...")) {
    EXPECT_TRUE(text.starts_with(expected.substr(0, expected.size() - 3))) << name << ": " << text;
    return;
  }
  for (std::string_view judged : {"Solved pass", "Solved fail"}) {
    if (!expected.starts_with(judged)) continue;
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr) << name << ": " << text;
    const bool passes = solved->residual <= 1e-9;
    EXPECT_EQ(passes, judged == "Solved pass") << name << ": residual " << solved->residual;
    const std::string rest = text.substr(text.find(' ', 7));
    EXPECT_EQ(rest, expected.substr(judged.size())) << name;
    return;
  }
  EXPECT_EQ(text, expected) << name;
}

// One row of a capability table: the inputs by symbol and the expected described answer.
struct CapabilityCase {
  const char* name;
  const CapabilityUnderTest* capability;
  Inputs inputs;
  std::string expected;
};

inline void expect_cases(std::span<const CapabilityCase> cases) {
  for (const CapabilityCase& c : cases) expect_described(run_capability(*c.capability, map_of(c.inputs)), c.expected,
   c.name);
}

// A claimed result handed straight to a check, as a faulty compute would hand it over.
struct ForgedCase {
  const char* name;
  const CapabilityUnderTest* capability;
  Inputs inputs;
  py::Value claimed;
  std::string expected;
};

inline void expect_forged(std::span<const ForgedCase> cases) {
  for (const ForgedCase& c : cases) expect_described(c.capability->check(c.claimed, map_of(c.inputs)), c.expected,
   c.name);
}

}  // namespace qv::la
