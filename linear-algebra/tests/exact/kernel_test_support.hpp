// Helpers shared by the kernel tests: a deep copy of an argument, taken before a call, to show
// afterwards that the kernel wrote nothing into the caller's lists, a List of Floats and a matrix of
// them.
#pragma once

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "py/records.hpp"
#include "py/value.hpp"

namespace qv::la {

// Lists are copied all the way down; any other value is shared, as the kernels never change one.
inline py::Value deep_copy(const py::Value& v) {
  if (!v.is(py::ValueKind::List)) return v;
  std::vector<py::Value> items;
  for (const py::Value& x : py::seq_record(v).items) items.push_back(deep_copy(x));
  return py::make_list(std::move(items));
}

// A List of Floats, as the floating-point kernels' results hold them.
inline py::Value float_list(std::span<const double> xs) {
  std::vector<py::Value> out;
  for (double x : xs) out.push_back(py::Value::float64(x));
  return py::make_list(std::move(out));
}
inline py::Value float_list(std::initializer_list<double> xs) { return float_list(std::span(xs.begin(), xs.size())); }

// A List of row Lists of Floats.
inline py::Value float_matrix(const std::vector<std::vector<double>>& rows) {
  std::vector<py::Value> out;
  for (const auto& row : rows) out.push_back(float_list(row));
  return py::make_list(std::move(out));
}

}  // namespace qv::la
