// A kernel call under a work limit, and the comparison of a fast kernel's run with its reference's:
// the same steps, the same end at the limit, and the same value or the same error.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_test_support.hpp"
#include "py/work.hpp"

namespace qv::la {

struct KernelRun {
  py::PyResult result;
  std::uint64_t steps;
  bool limit_hit;
};

// One call under a work limit `budget` steps above the current count (none when absent).
inline KernelRun run(const std::function<py::PyResult()>& kernel, std::optional<std::uint64_t> budget) {
  const std::uint64_t start = py::work_steps();
  py::clear_work_limit_hit();
  if (budget) py::set_work_limit(start + *budget);
  py::PyResult result = kernel();
  py::set_work_limit(UINT64_MAX);
  KernelRun out{std::move(result), py::work_steps() - start, py::work_limit_hit()};
  py::clear_work_limit_hit();
  return out;
}

inline ::testing::AssertionResult same_run(const KernelRun& fast, const KernelRun& classical) {
  using py::test::describe;
  if (fast.steps != classical.steps)
    return ::testing::AssertionFailure() << "steps " << fast.steps << " against " << classical.steps;
  if (fast.limit_hit != classical.limit_hit) return ::testing::AssertionFailure() << "limit flag differs";
  if (fast.result.has_value() != classical.result.has_value())
    return ::testing::AssertionFailure() << "one failed: "
                                         << (fast.result ? classical.result.error().message : fast.result.error().message);
  if (!fast.result) {
    if (fast.result.error() == classical.result.error()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error " << fast.result.error().message << " against "
                                         << classical.result.error().message;
  }
  if (!py::test::identical(*fast.result, *classical.result))
    return ::testing::AssertionFailure() << describe(*fast.result) << "\nagainst\n" << describe(*classical.result);
  return ::testing::AssertionSuccess();
}

}  // namespace qv::la
