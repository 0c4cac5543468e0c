// Subscripts and loop bounds for the shared kernels: every read and write goes through the runtime's
// own subscript operations, so a short row or a non-sequence fails with the runtime's error, and the
// bound arithmetic of a loop (c + 1, n - 1) is a counted operator like any other step. The row-by-column
// products are shared too: the float and exact kernels differ only in how they add up the terms.
#pragma once

#include <cstdint>
#include <expected>
#include <utility>
#include <vector>

#include "py/arith.hpp"
#include "py/convert.hpp"
#include "py/subscript.hpp"

namespace qv::la::kernel_access {

inline py::PyResult item(const py::Value& sequence, std::int64_t index) {
  return py::py_getitem(sequence, py::Value::int64(index));
}

// m[row][column].
inline py::PyResult entry(const py::Value& m, std::int64_t row, std::int64_t column) {
  auto r = item(m, row);
  if (!r) return r;
  return item(*r, column);
}

inline py::PyResultOf<void> set_item(const py::Value& sequence, std::int64_t index, py::Value value) {
  return py::py_setitem(sequence, py::Value::int64(index), std::move(value));
}

// m[row][column] = value: the row is looked up first, then written in place.
inline py::PyResultOf<void> set_entry(const py::Value& m, std::int64_t row, std::int64_t column, py::Value value) {
  auto r = item(m, row);
  if (!r) return std::unexpected(r.error());
  return set_item(*r, column, std::move(value));
}

// len(x) as a machine integer.
inline py::PyResultOf<std::int64_t> length(const py::Value& x) {
  auto n = py::py_len(x);
  if (!n) return std::unexpected(n.error());
  return py::py_as_i64(*n);
}

// a + b and a - b on Ints through the counted operators; a loop bound costs a step as the
// procedures' own `c + 1` does.
inline py::PyResultOf<std::int64_t> counted_add(std::int64_t a, std::int64_t b) {
  auto sum = py::py_add(py::Value::int64(a), py::Value::int64(b));
  if (!sum) return std::unexpected(sum.error());
  return py::py_as_i64(*sum);
}
inline py::PyResultOf<std::int64_t> counted_sub(std::int64_t a, std::int64_t b) {
  auto difference = py::py_sub(py::Value::int64(a), py::Value::int64(b));
  if (!difference) return std::unexpected(difference.error());
  return py::py_as_i64(*difference);
}

// How a kernel adds up its terms: one fsum for the float kernels, sum(terms, Fraction(0)) for the exact.
using SumOfTerms = py::PyResult (*)(std::vector<py::Value> terms);

// sum_of_terms([a * b for a, b in zip(u, v)]): every product is formed before any is added.
py::PyResult paired_sum(const py::Value& u, const py::Value& v, SumOfTerms sum_of_terms);

// [[paired_sum(row, column) for column in zip(*B)] for row in A]: the columns of B are formed before
// A is read.
py::PyResult multiply_rows_by_columns(const py::Value& A, const py::Value& B, SumOfTerms sum_of_terms);

}  // namespace qv::la::kernel_access
