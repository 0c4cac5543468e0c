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
std::optional<std::vector<double>> numbers_of(const json::JsonValue& value);

// A compute, its check and its input symbols in the pack's order.
struct CapabilityUnderTest {
  std::vector<std::string> order;
  ComputeFn compute;
  CheckFn check;
};

pack::NativeResult run_capability(const CapabilityUnderTest& capability, const pack::InputMap& inputs);

// "symbol=<JSON> ..." for Solved, "Refused <message>" or "NotHandled".
std::string describe_outputs(const pack::NativeResult& r);

// The residual of a Solved answer; NaN for anything else.
inline double residual_of(const pack::NativeResult& r) {
  const auto* solved = std::get_if<pack::Solved>(&r);
  return solved ? solved->residual : kNan;
}

// A residual that must only pass the engine's bound (the check's own float rounding).
inline constexpr double kPasses = -1.0;

// The answer described as `expected`; a Solved one with the residual `residual` exactly, or at most
// 1e-9 for kPasses.
void expect_answer(const pack::NativeResult& result, const std::string& expected, double residual);

using Compute = ComputeFn;
using Check = CheckFn;

pack::NativeResult dispatch(Compute compute, Check check, const std::vector<std::string>& symbols,
                            const pack::InputMap& inputs);

// "Solved <residual> <symbol>=<JSON> ...", "Refused <message>" or "NotHandled".
std::string describe(const pack::NativeResult& r);

using Inputs = std::vector<std::pair<std::string, py::TypedInput>>;

pack::InputMap map_of(const Inputs& inputs);

inline py::Value floats(const py::InputVector& v) { return py::py_from_input(py::TypedInput(v)); }
inline py::Value float_rows(const py::InputMatrix& m) { return py::py_from_input(py::TypedInput(m)); }

// A result dict as a compute returns it, the entries in the given order.
py::Value result_dict(std::initializer_list<std::pair<std::string_view, py::Value>> entries);

// describe(result) against `expected`, whose residual may also be "pass" (any residual of at most
// 1e-9, the engine's bound: rounding of the check's own float arithmetic) or "fail" (above it, or
// NaN); an `expected` ending in "..." is compared up to there only.
void expect_described(const pack::NativeResult& result, std::string_view expected, std::string_view name);

// One row of a capability table: the inputs by symbol and the expected described answer.
struct CapabilityCase {
  const char* name;
  const CapabilityUnderTest* capability;
  Inputs inputs;
  std::string expected;
};

void expect_cases(std::span<const CapabilityCase> cases);

// A claimed result handed straight to a check, as a faulty compute would hand it over.
struct ForgedCase {
  const char* name;
  const CapabilityUnderTest* capability;
  Inputs inputs;
  py::Value claimed;
  std::string expected;
};

void expect_forged(std::span<const ForgedCase> cases);

}  // namespace qv::la
