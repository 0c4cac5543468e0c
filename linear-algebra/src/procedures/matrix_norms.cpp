// The matrix norms and the condition number, each compute beside its check. The Frobenius, 1- and
// infinity-norms and the 1-norm condition number are exact sums over the entries' decimal values,
// rounded once; the 2-norm quantities come from the one-sided Jacobi SVD. Each check decomposes a
// reordered matrix with the same singular values, so the sweeps meet the columns in another order.
#include <cstdint>
#include <utility>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/decomposition_support.hpp"
#include "procedures/decompositions.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_exact.hpp"
#include "procedures/kernels_float.hpp"
#include "procedures/kernels_svd.hpp"
#include "procedures/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using decomposition_support::lookup;
using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::Value;

Value exact_zero() { return py::make_fraction(py::Rational(0)); }

// sum(|x| for x in xs) from Fraction(0).
PyResult exact_abs_sum(const std::vector<Value>& xs) {
  std::vector<Value> magnitudes;
  for (const Value& x : xs) {
    QV_TRY(magnitude, py::py_abs(x));
    magnitudes.push_back(std::move(magnitude));
  }
  return py::py_sum(py::make_list(std::move(magnitudes)), exact_zero());
}

// Column j of M: row[j] of every row.
py::PyResultOf<std::vector<Value>> column(const Value& M, std::int64_t j) {
  std::vector<Value> entries;
  for (const Value& row : py::seq_record(M).items) {
    QV_TRY(x, item(row, j));
    entries.push_back(std::move(x));
  }
  return entries;
}

// The largest exact absolute column sum over the columns 0 .. columns - 1.
PyResult largest_column_sum(const Value& M, std::int64_t columns) {
  std::vector<Value> sums;
  for (std::int64_t j = 0; j < columns; ++j) {
    QV_TRY(entries, column(M, j));
    QV_TRY(sum, exact_abs_sum(entries));
    sums.push_back(std::move(sum));
  }
  return decomposition_support::largest_of(std::move(sums));
}

// The largest singular value of a matrix with the same singular values as A that the compute did
// not decompose: the transpose of a wide A, else A with every row reversed.
PyResult independent_sigma_max(const Value& A) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  Value M;
  if (m < n) {
    QV_TRY(T, la_transpose_matrix(A));
    M = std::move(T);
  } else {
    std::vector<Value> reversed;
    for (const Value& row : py::seq_record(A).items) {
      QV_TRY(backwards, py::py_reversed(row));
      reversed.push_back(std::move(backwards));
    }
    M = py::make_list(std::move(reversed));
  }
  QV_TRY(svd, la_jacobi_svd(M));
  return item(py::tuple_items(svd)[1], 0);
}

// float(|E|_1 |E^-1|_1), both norms and their product exact.
PyResult exact_cond1(const Value& E) {
  QV_TRY(inverse, la_invert_matrix(E));
  QV_TRY(norm_e, la_compute_matrix_norm1(E));
  QV_TRY(norm_inverse, la_compute_matrix_norm1(inverse));
  QV_TRY(product, py::py_mul(norm_e, norm_inverse));
  return py::py_float(product);
}

// S[0] / S[-1] of the SVD of M.
PyResult sigma_ratio(const Value& M) {
  QV_TRY(svd, la_jacobi_svd(M));
  const Value& S = py::tuple_items(svd)[1];
  QV_TRY(top, item(S, 0));
  QV_TRY(bottom, item(S, -1));
  return py::py_truediv(top, bottom);
}

}  // namespace

PyResult la_compute_matrix_norm1(const Value& M) {
  // The column count is taken as the row count: the callers pass square matrices.
  QV_TRY(n, length(M));
  return largest_column_sum(M, n);
}

// ---- matrix_norms -------------------------------------------------------------------------------

PyResult la_matrix_norms_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  QV_TRY(E, la_make_exact_matrix(A));
  std::vector<Value> squares;
  std::vector<Value> row_sums;
  for (const Value& row : py::seq_record(E).items) {
    const auto& entries = py::seq_record(row).items;
    for (const Value& e : entries) {
      QV_TRY(square, py::py_mul(e, e));
      squares.push_back(std::move(square));
    }
    QV_TRY(row_sum, exact_abs_sum(entries));
    row_sums.push_back(std::move(row_sum));
  }
  QV_TRY(sum_of_squares, py::py_sum(py::make_list(std::move(squares)), exact_zero()));
  QV_TRY(sum_float, py::py_float(sum_of_squares));
  QV_TRY(frobenius, pymath::pymath_call("sqrt", sum_float));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  QV_TRY(norm1_exact, largest_column_sum(E, n));
  QV_TRY(norm1, py::py_float(norm1_exact));
  QV_TRY(norm_inf_exact, decomposition_support::largest_of(std::move(row_sums)));
  QV_TRY(norm_inf, py::py_float(norm_inf_exact));
  const Value args[] = {A};
  QV_TRY(singular, la_singular_values_compute(args));
  QV_TRY(values, lookup(singular, "singular_values"));
  QV_TRY(norm2, item(values, 0));
  return py::make_dict({{py::make_str("frobenius"), frobenius},
                        {py::make_str("norm1"), norm1},
                        {py::make_str("norm_inf"), norm_inf},
                        {py::make_str("norm2"), norm2}});
}

pack::NativeResult la_matrix_norms_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    const Value args[] = {A};
    QV_TRY(recomputed, la_matrix_norms_compute(args));
    QV_TRY(sigma_max, independent_sigma_max(A));
    return la_measure_matrix_norms_residual(out, recomputed, sigma_max);
  });
}

// ---- condition_number ---------------------------------------------------------------------------

PyResult la_condition_number_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(E));
  if (py::py_eq(det, Value::int64(0))) return refuse(kConditionSingular);
  QV_TRY(cond2, sigma_ratio(A));
  QV_TRY(cond1, exact_cond1(E));
  return py::make_dict({{py::make_str("cond2"), cond2}, {py::make_str("cond1"), cond1}});
}

pack::NativeResult la_condition_number_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    // Row i of M is column i of A read from the last row up: the same singular values.
    QV_TRY(T, la_transpose_matrix(A));
    std::vector<Value> reversed;
    for (const Value& row : py::seq_record(T).items) {
      QV_TRY(backwards, py::py_reversed(row));
      reversed.push_back(std::move(backwards));
    }
    QV_TRY(ratio, sigma_ratio(py::make_list(std::move(reversed))));
    QV_TRY(E, la_make_exact_matrix(A));
    QV_TRY(claimed2, lookup(out, "cond2"));
    QV_TRY(positive, py::py_lt(Value::int64(0), claimed2));
    Value r2 = Value::float64(1.0);
    if (positive) {
      QV_TRY(measured, la_measure_scalar_residual(claimed2, ratio));
      r2 = std::move(measured);
    } else {
      QV_TRY(fail, la_get_fail_residual());
      r2 = std::move(fail);
    }
    QV_TRY(claimed1, lookup(out, "cond1"));
    QV_TRY(expected1, exact_cond1(E));
    QV_TRY(r1, la_measure_scalar_residual(claimed1, expected1));
    const Value residuals[] = {r2, r1};
    return la_max_residual(residuals);
  });
}

}  // namespace qv::la
