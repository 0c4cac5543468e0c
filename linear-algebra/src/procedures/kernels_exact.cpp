// The shared exact kernels. Where every entry is a Fraction (as every caller hands them over) the
// arithmetic is fraction-free: the matrix becomes one integer matrix over a common denominator,
// eliminated Bareiss-style (Gauss-Jordan for the reduced form), and only the results are reduced to
// lowest terms (kernels_fraction_free.cpp says why every observable is unchanged). Any other input
// takes the value-level algorithm of kernels_exact_classical.cpp, which is also the tests' reference.
#include "procedures/kernels_exact.hpp"

#include <cassert>

#include "procedures/kernels_exact_classical.hpp"
#include "procedures/kernels_fraction_free.hpp"
#include "procedures/readers.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {

using py::PyResult;
using py::PyResultOf;
using py::Value;

std::vector<Value> la_make_range(std::int64_t start, std::int64_t stop, std::int64_t step) {
  assert(step != 0);
  // The distance is taken in unsigned arithmetic: stop - start may not fit in 64 signed bits.
  const auto from = static_cast<std::uint64_t>(start);
  const auto to = static_cast<std::uint64_t>(stop);
  std::uint64_t count = 0;
  if (step > 0 && start < stop)
    count = (to - from - 1) / static_cast<std::uint64_t>(step) + 1;
  else if (step < 0 && start > stop)
    count = (from - to - 1) / (0 - static_cast<std::uint64_t>(step)) + 1;
  std::vector<Value> values;
  values.reserve(count);
  auto at = from;
  for (std::uint64_t k = 0; k < count; ++k, at += static_cast<std::uint64_t>(step))
    values.push_back(Value::int64(static_cast<std::int64_t>(at)));
  return values;
}

Value la_pivot_key(Value matrix, std::int64_t column) {
  auto key = [matrix = std::move(matrix), column = Value::int64(column)](std::span<const Value> args) -> PyResult {
    auto row = py::py_getitem(matrix, py::py_arg(args, 0));
    if (!row) return row;
    auto x = py::py_getitem(*row, column);
    if (!x) return x;
    return py::py_abs(*x);
  };
  return py::make_function(std::move(key));
}

PyResultOf<std::int64_t> la_pivot_row(const Value& matrix, std::int64_t column, std::int64_t start, std::int64_t rows) {
  Value candidates = py::make_list(la_make_range(start, rows, 1));
  Value key = la_pivot_key(matrix, column);
  auto best = py::py_min_max_key(candidates, key, true);
  if (!best) return std::unexpected(best.error());
  return py::py_as_i64(*best);
}

PyResult la_compute_determinant(const Value& A) {
  if (auto fast = la_compute_determinant_fraction_free(A)) return std::move(*fast);
  return la_compute_determinant_classical(A);
}

PyResult la_compute_rref(const Value& A) {
  if (auto fast = la_compute_rref_fraction_free(A)) return std::move(*fast);
  return la_compute_rref_classical(A);
}

PyResult la_compute_rank(const Value& A) {
  if (auto fast = la_compute_rank_fraction_free(A)) return std::move(*fast);
  return la_compute_rank_classical(A);
}

PyResult la_solve_square_system(const Value& A, const Value& b) {
  if (auto fast = la_solve_square_system_fraction_free(A, b)) return std::move(*fast);
  return la_solve_square_system_classical(A, b);
}

PyResult la_invert_matrix(const Value& A) {
  if (auto fast = la_invert_matrix_fraction_free(A)) return std::move(*fast);
  return la_invert_matrix_classical(A);
}

PyResult la_invert_matrix_to_floats(const Value& A) {
  if (auto fast = la_invert_matrix_to_floats_fraction_free(A)) return std::move(*fast);
  QV_TRY(inverse, la_invert_matrix_classical(A));
  return la_convert_to_float(inverse);
}

PyResult la_multiply_matrices(const Value& A, const Value& B) {
  if (auto fast = la_multiply_matrices_fraction_free(A, B)) return std::move(*fast);
  return la_multiply_matrices_classical(A, B);
}

PyResult la_power_matrix(const Value& A, std::int64_t k) {
  if (auto fast = la_power_matrix_fraction_free(A, k, PowerOrder::Squaring)) return std::move(*fast);
  return la_power_matrix_classical(A, k);
}

PyResult la_power_matrix_successive(const Value& A, std::int64_t k) {
  if (auto fast = la_power_matrix_fraction_free(A, k, PowerOrder::Successive)) return std::move(*fast);
  return la_power_matrix_successive_classical(A, k);
}

}  // namespace qv::la
