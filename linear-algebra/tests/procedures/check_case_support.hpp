// Answers fed straight to a check, as if a compute had returned them: the residual a check gives a
// correct answer, and the residual with which it withholds a wrong one.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pack/native.hpp"
#include "procedures/common/capability.hpp"
#include "py/records.hpp"
#include "py/value.hpp"

namespace qv::la::test {

inline py::Value floats(std::initializer_list<double> entries) {
  std::vector<py::Value> items;
  for (double e : entries) items.push_back(py::Value::float64(e));
  return py::make_list(std::move(items));
}

inline py::Value rows(std::initializer_list<std::initializer_list<double>> entries) {
  std::vector<py::Value> items;
  for (const auto& row : entries) items.push_back(floats(row));
  return py::make_list(std::move(items));
}

inline py::Value dict(std::initializer_list<std::pair<std::string_view, py::Value>> entries) {
  std::vector<std::pair<py::Value, py::Value>> items;
  for (const auto& [key, value] : entries) items.emplace_back(py::make_str(key), value);
  return py::make_dict(std::move(items));
}

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The check's residual lies in [at_least, at_most]; a wrong answer is withheld when at_least > 1e-9.
struct CheckCase {
  const char* name;
  CheckFn check;
  pack::InputMap inputs;
  py::Value claimed;
  double at_least;
  double at_most;
};

inline void run_check_cases(std::span<const CheckCase> cases) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::NativeResult result = c.check(c.claimed, c.inputs);
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr);
    EXPECT_GE(solved->residual, c.at_least);
    EXPECT_LE(solved->residual, c.at_most);
  }
}

}  // namespace qv::la::test
