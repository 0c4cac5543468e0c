// Exact sums and the floating-point differences and deviations of the least-squares and
// vector-space checks.
#include "procedures/systems/subspace_measures.hpp"

#include <utility>

#include "procedures/common/check.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// The pairs of zip(u, v), as two-entry tuples.
PyResultOf<std::vector<Value>> pairs_of(const Value& u, const Value& v) {
  // Pairing stops at the shorter argument, so surplus entries vanish without an error. A caller
  // that must notice a size mismatch compares shapes first, as la_check_orthonormal_basis does
  // with la_has_shape.
  const Value both[] = {u, v};
  QV_TRY(zipped, py::py_zip(both));
  return py::py_iter_collect(zipped);
}

// Appends |a - b| for every pair of zip(u, v).
PyResultOf<void> append_deviations(const Value& u, const Value& v, std::vector<Value>& deviations) {
  // Appends to what earlier rows left in the list, which is never cleared here.
  QV_TRY(differences, la_difference_vector(u, v));
  for (const Value& difference : py::seq_record(differences).items) {
    QV_TRY(deviation, py::py_abs(difference));
    deviations.push_back(std::move(deviation));
  }
  return {};
}

}  // namespace

PyResult la_read_limited_matrix(const Value& value, std::string_view name, bool square) {
  QV_TRY(max_dim, la_get_max_dim());
  return matrix_access::read_matrix(value, name, square, max_dim);
}

PyResultOf<std::int64_t> la_count_columns(const Value& matrix) {
  // Only row 0 is measured, so the count holds for the whole matrix only if its rows are equally
  // long.
  QV_TRY(first, kernel_access::item(matrix, 0));
  return kernel_access::length(first);
}

PyResult la_exact_sum(std::vector<Value> terms) {
  // Starting from a Fraction, not an integer 0, keeps the result a Fraction even when all terms
  // are integers.
  return py::py_sum(py::make_list(std::move(terms)), py::make_fraction(py::Rational(0)));
}

PyResult la_exact_dot(const Value& u, const Value& v) { return kernel_access::paired_sum(u, v, la_exact_sum); }

PyResult la_difference_vector(const Value& u, const Value& v) {
  QV_TRY(pairs, pairs_of(u, v));
  std::vector<Value> differences;
  differences.reserve(pairs.size());
  for (const Value& pair : pairs) {
    const auto& ab = py::tuple_items(pair);
    // The sign is kept: [5, 2] against [3, 4] gives [2, -2].
    QV_TRY(difference, py::py_sub(ab[0], ab[1]));
    differences.push_back(std::move(difference));
  }
  return py::make_list(std::move(differences));
}

PyResult la_difference_rows(const Value& P, const Value& Q) {
  QV_TRY(row_pairs, pairs_of(P, Q));
  std::vector<Value> rows;
  rows.reserve(row_pairs.size());
  for (const Value& pair : row_pairs) {
    const auto& pq = py::tuple_items(pair);
    QV_TRY(row, la_difference_vector(pq[0], pq[1]));
    rows.push_back(std::move(row));
  }
  return py::make_list(std::move(rows));
}

PyResult la_largest_deviation(const Value& P, const Value& Q) {
  QV_TRY(row_pairs, pairs_of(P, Q));
  // One flat list gathers the deviations of all rows, so a single reduction covers the matrix:
  // [[1, 2], [3, 4]] against [[1, 2.5], [3, 3]] collects 0, 0.5, 0, 1 and yields 1.
  std::vector<Value> deviations;
  for (const Value& pair : row_pairs) {
    const auto& pq = py::tuple_items(pair);
    QV_TRY_VOID(append_deviations(pq[0], pq[1], deviations));
  }
  return la_max_residual(deviations);
}

PyResult la_at_least(double floor, const Value& x) {
  // The floor must come first: max replaces its candidate only by a greater one, and no comparison
  // with NaN is true. Swapped, a NaN x would be returned.
  const Value candidates[] = {Value::float64(floor), x};
  return py::py_min_max(candidates, true);
}

}  // namespace qv::la
