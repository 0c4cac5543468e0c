// Small steps that the eigenvalue kernels, references and capabilities share: one counted work step
// for a loop counter's own arithmetic, complex(x) and its parts, the runtime's max and min over a
// few values, and list building from machine-side vectors.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <utility>
#include <vector>

#include "py/collections.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la::eigen_access {

// The step a procedure's own `steps + 1` or `m - 1` costs, charged without building the Ints.
inline py::PyResultOf<void> charge_step() {
  if (!py::work_step()) return std::unexpected(py::work_limit_error());
  return {};
}

// complex(x): a number as a Complex; anything else the Type error "unsupported operand for complex".
inline py::PyResult complex_of(const py::Value& x) {
  const py::Value args[] = {x};
  return py::py_complex(args);
}

// abs(complex(x)): the modulus of a number as a Float.
inline py::PyResult modulus(const py::Value& x) {
  QV_TRY(z, complex_of(x));
  return py::py_abs(z);
}

// max(a, b, ...) or min(a, b, ...) over the arguments, the first of equal values winning.
inline py::PyResult extreme_of(std::initializer_list<py::Value> values, bool is_max) {
  return py::py_min_max(std::span<const py::Value>(values.begin(), values.size()), is_max);
}

// max(1.0, x): the scale floor of the eigenvalue tolerances and residuals.
inline py::PyResult at_least_one(const py::Value& x) { return extreme_of({py::Value::float64(1.0), x}, true); }

}  // namespace qv::la::eigen_access
