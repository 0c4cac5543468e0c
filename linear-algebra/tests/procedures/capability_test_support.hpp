// Helpers for the capability tests: a capability run as the dispatcher runs it (declared inputs in
// the pack's order, compute, then check) and a one-line description of the answer.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "pack/native.hpp"
#include "procedures/capability.hpp"
#include "procedures/check.hpp"
#include "py/json_bridge.hpp"

namespace qv::la {

inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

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

}  // namespace qv::la
