// The LU, Cholesky and QR decompositions, each compute beside its check. The conditions are decided
// on the exact decimal values of the entries (determinant, leading minors, rank); the factors are
// computed from the floats as read.
#include "procedures/decompositions/decompositions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/decompositions/exact_factor_route.hpp"
#include "procedures/decompositions/kernels_qr.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using decomposition_support::zero_matrix;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using kernel_access::set_entry;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The binary exponents beyond which a Cholesky diagonal entry is out of range (see la_cholesky_compute).
constexpr int kCholeskyBand = float_range::kCholeskyBand;

// The first row r in k .. n - 1 of largest |U[r][k]|: a later row wins only when strictly larger.
PyResultOf<std::int64_t> pivot_row(const Value& U, std::int64_t k, std::int64_t n) {
  std::int64_t best = k;
  QV_TRY(first, entry(U, k, k));
  QV_TRY(largest, py::py_abs(first));
  for (std::int64_t r = k + 1; r < n; ++r) {
    QV_TRY(x, entry(U, r, k));
    QV_TRY(magnitude, py::py_abs(x));
    QV_TRY(larger, py::py_lt(largest, magnitude));
    if (larger) {
      best = r;
      largest = std::move(magnitude);
    }
  }
  return best;
}

// Row i of U minus m times row k, from column k on (columns left of k keep their entries), and the
// entry in column k an exact 0.0.
PyResult eliminated_row(const Value& row_i, const Value& row_k, const Value& m, std::int64_t k) {
  const auto& as = py::seq_record(row_i).items;
  const auto& bs = py::seq_record(row_k).items;
  std::vector<Value> row;
  for (std::size_t j = 0; j < as.size() && j < bs.size(); ++j) {
    QV_TRY(in_reach, py::py_le(Value::int64(k), Value::int64(static_cast<std::int64_t>(j))));
    if (!in_reach) {
      row.push_back(as[j]);
      continue;
    }
    QV_TRY(step, py::py_mul(m, bs[j]));
    QV_TRY(difference, py::py_sub(as[j], step));
    row.push_back(std::move(difference));
  }
  row[static_cast<std::size_t>(k)] = Value::float64(0.0);
  return py::make_list(std::move(row));
}

// The refusal of a nonsingular exact A whose floating-point elimination met a zero pivot: the size
// of the first pivot of its exact elimination (partial pivoting, as the floats pivot) that no normal
// float holds, as every answer out of range is refused; the working-precision refusal when every
// exact pivot fits, so the zero came from cancellation.
PyResult zero_pivot_refusal(const Value& exact, std::int64_t n) {
  Value U = exact;
  std::vector<Value> rows = py::seq_record(U).items;
  for (std::int64_t k = 0; k < n; ++k) {
    const Value current = py::make_list(rows);
    QV_TRY(p, pivot_row(current, k, n));
    std::swap(rows[static_cast<std::size_t>(k)], rows[static_cast<std::size_t>(p)]);
    QV_TRY(pivot, item(rows[static_cast<std::size_t>(k)], k));
    QV_TRY_VOID(la_float_answer(pivot, "U"));
    for (std::int64_t i = k + 1; i < n; ++i) {
      QV_TRY(a, item(rows[static_cast<std::size_t>(i)], k));
      QV_TRY(m, py::py_truediv(a, pivot));
      QV_TRY(reduced, eliminated_row(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(k)], m, k));
      rows[static_cast<std::size_t>(i)] = std::move(reduced);
    }
  }
  return refuse(kLuSingularInFloats);
}

// {"L": L}, or the exact factor rounded entry by entry where L belongs to a nearly singular A (see
// exact_factor_route.hpp) or where the recursion met a pivot <= 0 (no L): A is positive definite as
// read, so such a pivot is the rounding of a small positive one, and the exact factor exists.
PyResult cholesky_answer(const std::optional<Value>& L, const Value& A, std::int64_t n) {
  QV_TRY(judged, L ? exact_factor_route::cholesky_judged_exactly(*L, A, n) : PyResultOf<bool>(true));
  if (judged) {
    QV_TRY(exact, exact_factor_route::exact_cholesky(A));
    if (exact) return py::make_dict({{py::make_str("L"), *exact}});
  }
  if (!L) return refuse(kCholeskyNotDefinite);
  return py::make_dict({{py::make_str("L"), *L}});
}

// The recursion of the Cholesky compute. Where it meets a pivot <= 0 the exact factor takes the
// place of the columns it did not form, and those columns' steps are charged as the recursion
// would have counted them, so that the count is the recursion's on every route.
PyResultOf<std::optional<Value>> cholesky_recursion(const Value& X, std::int64_t n) {
  std::int64_t failed_column = 0;
  QV_TRY(L, decomposition_support::cholesky_factor(X, n, decomposition_support::PivotTest::kUncounted, &failed_column));
  if (!L && !py::work_step_many(decomposition_support::cholesky_steps_after_pivot(n, failed_column)))
    return std::unexpected(py::work_limit_error());
  return L;
}

}  // namespace

// ---- lu_decomposition ---------------------------------------------------------------------------

PyResult la_lu_decomposition_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(exact));
  if (py::py_eq(det, Value::int64(0))) return refuse(kLuSingular);
  QV_TRY(n, length(A));
  const Value L = zero_matrix(n, n);
  auto& l_rows = py::seq_record(L).items;
  std::vector<std::int64_t> perm;
  for (std::int64_t i = 0; i < n; ++i) perm.push_back(i);
  QV_TRY(U, decomposition_support::map_entries(A, py::py_float));
  auto& rows = py::seq_record(U).items;
  for (std::int64_t k = 0; k < n; ++k) {
    QV_TRY(p, pivot_row(U, k, n));
    if (p != k) {
      std::swap(rows[k], rows[p]);
      std::swap(l_rows[k], l_rows[p]);
      std::swap(perm[k], perm[p]);
    }
    for (std::int64_t i = k + 1; i < n; ++i) {
      QV_TRY(a, entry(U, i, k));
      QV_TRY(pivot, entry(U, k, k));
      if (pivot.is(py::ValueKind::Float) && pivot.float_value() == 0.0) return zero_pivot_refusal(exact, n);
      QV_TRY(m, py::py_truediv(a, pivot));
      QV_TRY_VOID(set_entry(L, i, k, m));
      QV_TRY(reduced, eliminated_row(rows[i], rows[k], m, k));
      rows[i] = std::move(reduced);
    }
  }
  for (std::int64_t i = 0; i < n; ++i) QV_TRY_VOID(set_entry(L, i, i, Value::float64(1.0)));
  const Value P = zero_matrix(n, n);
  for (std::int64_t i = 0; i < n; ++i) QV_TRY_VOID(set_entry(P, perm[i], i, Value::float64(1.0)));
  return py::make_dict({{py::make_str("P"), P}, {py::make_str("L"), L}, {py::make_str("U"), U}});
}

pack::NativeResult la_lu_decomposition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_lu_factors);
}

// ---- cholesky -----------------------------------------------------------------------------------

PyResult la_cholesky_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  QV_TRY(n, length(A));
  QV_TRY(M, la_make_exact_matrix(A));
  QV_TRY(definite, decomposition_support::leading_minors_positive_in_turn(M));
  if (!definite) return refuse(kCholeskyNotDefinite);
  // Every term l_ik l_jk of the recursion is at most sqrt(a_ii a_jj): once a diagonal entry lies
  // below 2^-900 those terms reach the subnormals and lose their digits. The factor of D A D is
  // D L, so such a matrix is factored as D A D with D = diag(2^-s_i) bringing its diagonal near 1
  // (exact in binary) and L taken back row by row; a matrix whose diagonal lies within the band
  // (every one of ordinary size) is factored as it is.
  std::vector<int> s;
  bool far = false;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(a, entry(A, i, i));
    QV_TRY(d, py::py_as_f64(a));
    const int e = la_binary_exponent(d);
    far = far || e < -kCholeskyBand || e > kCholeskyBand;
    s.push_back(la_half_binary_exponent(d));
  }
  if (!far) {
    QV_TRY(L, cholesky_recursion(A, n));
    return cholesky_answer(L, A, n);
  }
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(a, entry(A, i, j));
      QV_TRY(as_float, py::py_float(a));
      // A subnormal entry is scaled from the digits it was typed with, not from its float's few.
      QV_TRY(scaled, la_as_read_scaled_by_power_of_two(as_float, -(s[i] + s[j])));
      row.push_back(std::move(scaled));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(factor, cholesky_recursion(py::make_list(std::move(rows)), n));
  if (!factor) return cholesky_answer(std::nullopt, A, n);
  std::vector<Value> L_rows;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(row, item(*factor, i));
    QV_TRY(scaled, la_scaled_by_power_of_two(row, s[static_cast<std::size_t>(i)]));
    L_rows.push_back(std::move(scaled));
  }
  return cholesky_answer(py::make_list(std::move(L_rows)), A, n);
}

pack::NativeResult la_cholesky_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_cholesky_check_reference);
}

// ---- qr_decomposition ---------------------------------------------------------------------------

PyResult la_qr_decomposition_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  if (m < n) return refuse(kQrWide);
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(rank, la_compute_rank(exact));
  QV_TRY(deficient, py::py_lt(rank, Value::int64(n)));
  if (deficient) return refuse(kQrDependent);
  // The kernel scales each column far from 1 by its own power of two: a scale for the whole matrix
  // pushed a column of entries near 1e-300 beside one near 1e300 below the floats.
  QV_TRY(factors, la_factor_qr_householder(A));
  const auto& qr = py::tuple_items(factors);
  // The factors of a nearly singular A are formed exactly (exact_factor_route.hpp).
  QV_TRY(exactly, exact_factor_route::qr_judged_exactly(qr[1], A, n));
  if (exactly) {
    QV_TRY(exact_factors, exact_factor_route::exact_qr(A));
    if (exact_factors) return *exact_factors;
  }
  return py::make_dict({{py::make_str("Q"), qr[0]}, {py::make_str("R"), qr[1]}});
}

pack::NativeResult la_qr_decomposition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_qr_factors);
}

}  // namespace qv::la
