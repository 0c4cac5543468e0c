// The floating-point kernels. Each sum collects all of its terms first and hands them to one fsum,
// so the result does not depend on the order of the terms or on cancellation between them; an
// exact product (of Fractions or integers) is rounded once, when fsum reads it as a float.
#include "procedures/kernels_float.hpp"

#include <vector>

#include "procedures/kernels_access.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

PyResult fsum_of(std::vector<Value> terms) { return pymath::py_fsum(py::make_list(std::move(terms))); }

// Appends x * x for every x of `sequence`, in iteration order.
PyResultOf<void> append_squares(const Value& sequence, std::vector<Value>& terms) {
  auto it = py::py_iter(sequence);
  if (!it) return std::unexpected(it.error());
  while (auto x = py::py_iter_next(*it)) {
    auto square = py::py_mul(*x, *x);
    if (!square) return std::unexpected(square.error());
    terms.push_back(std::move(*square));
  }
  return {};
}

// fsum(a * b for a, b in zip(u, v)).
PyResult paired_fsum(const Value& u, const Value& v) { return kernel_access::paired_sum(u, v, fsum_of); }

PyResult square_root(const PyResult& sum) {
  if (!sum) return sum;
  return pymath::pymath_call("sqrt", *sum);
}

}  // namespace

PyResult la_compute_vector_norm(const Value& v) {
  std::vector<Value> terms;
  if (auto done = append_squares(v, terms); !done) return std::unexpected(done.error());
  return square_root(fsum_of(std::move(terms)));
}

PyResult la_compute_frobenius_norm(const Value& A) {
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> terms;
  while (auto row = py::py_iter_next(*rows))
    if (auto done = append_squares(*row, terms); !done) return std::unexpected(done.error());
  return square_root(fsum_of(std::move(terms)));
}

PyResult la_dot_product(const Value& u, const Value& v) { return paired_fsum(u, v); }

PyResult la_multiply_matrix_vector(const Value& A, const Value& x) {
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> result;
  while (auto row = py::py_iter_next(*rows)) {
    auto sum = paired_fsum(*row, x);
    if (!sum) return sum;
    result.push_back(std::move(*sum));
  }
  return py::make_list(std::move(result));
}

PyResult la_multiply_matrices_float(const Value& A, const Value& B) {
  return kernel_access::multiply_rows_by_columns(A, B, fsum_of);
}

PyResult la_transpose_matrix(const Value& A) {
  auto rows = py::py_iter_collect(A);
  if (!rows) return std::unexpected(rows.error());
  auto tuples = py::py_zip(*rows);
  if (!tuples) return tuples;
  auto it = py::py_iter(*tuples);
  if (!it) return std::unexpected(it.error());
  std::vector<Value> result;
  while (auto tuple = py::py_iter_next(*it)) {
    auto entries = py::py_iter_collect(*tuple);
    if (!entries) return std::unexpected(entries.error());
    result.push_back(py::make_list(std::move(*entries)));
  }
  return py::make_list(std::move(result));
}

}  // namespace qv::la
