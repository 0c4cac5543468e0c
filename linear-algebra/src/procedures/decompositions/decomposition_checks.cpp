// The verifications of the decomposition, matrix-function and matrix-norm checks, and the two norm
// helpers they share with the computes. Structure (shapes, exact zeros and ones, symmetry, signs,
// order) is tested exactly and first, every entry before any verdict; then the claimed factors are
// measured against A in floating point, relative to max(1, |A|_F), except LU and QR (column by
// column, each against that column's norm) and Cholesky (entry by entry against sqrt(a_ii a_jj)),
// whose rounding is bounded on those finer scales. Where those measures cannot see a wrong factor
// (a nearly singular A), the factors answered exactly are held exactly to one rounding of each
// entry by roads the computes do not take: Cholesky's and QR's against the exact minors of A,
// polar U and P against U^T U = I and U P = A. None of them factors A again except where a second
// computation on a reordered matrix is the independent reference.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "exact/exact_reading.hpp"
#include "exact/exact_definiteness.hpp"
#include "exact/exact_polar_rounding.hpp"
#include "exact/float_range.hpp"
#include "exact/kernels_svd_exact.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/decompositions/exact_factor_route.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/decompositions/kernels_expm.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "procedures/eigen/kernels_jacobi.hpp"
#include "reading/kernels_access.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {
namespace {

using decomposition_support::frobenius_scale;
using decomposition_support::is_exactly_symmetric;
using decomposition_support::largest_deviation;
using decomposition_support::lookup;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// Whether test(i, j) holds for some entry of the strict lower (lower = true) or upper triangle of an
// n x n matrix; every entry is tested before the answer is given.
template <typename Test>
PyResultOf<bool> any_in_triangle(std::int64_t n, bool lower, Test test) {
  bool found = false;
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = lower ? 0 : i + 1; j < (lower ? i : n); ++j) {
      QV_TRY(holds, test(i, j));
      found = found || holds;
    }
  return found;
}

// M[i][j] differs from 0 (0.0 and -0.0 count as 0).
auto nonzero_in(const Value& M) {
  return [&M](std::int64_t i, std::int64_t j) -> PyResultOf<bool> {
    QV_TRY(x, entry(M, i, j));
    return !py::py_eq(x, Value::int64(0));
  };
}

// Whether some diagonal entry of the n x n matrix M is <= 0.
PyResultOf<bool> some_diagonal_not_positive(const Value& M, std::int64_t n) {
  bool found = false;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(x, entry(M, i, i));
    QV_TRY(not_positive, py::py_le(x, Value::int64(0)));
    found = found || not_positive;
  }
  return found;
}

// The largest |(X^T X - I)_ij|: how far the columns of X are from orthonormal, unscaled.
PyResult orthogonality_error(const Value& X, std::int64_t n) {
  QV_TRY(T, la_transpose_matrix(X));
  QV_TRY(G, la_multiply_matrices_float(T, X));
  QV_TRY(I, la_make_identity(Value::int64(n)));
  return largest_deviation(G, I);
}

// largest_deviation(X, A) / max(1, |A|_F).
PyResult reconstruction_error(const Value& X, const Value& A) {
  QV_TRY(deviation, largest_deviation(X, A));
  QV_TRY(scale, frobenius_scale(A));
  return py::py_truediv(deviation, scale);
}

// The largest |X_ij - A_ij| / |A_:j| over the columns: each column of the residual against that
// column's own norm. Partial pivoting compares the entries of one column, so the elimination's
// rounding is bounded column by column and the factors of A D are those of A with U's columns
// scaled by D; against |A|_F a column far below the largest could be wholly wrong and pass. Both
// columns are measured scaled by the power of two that brings A's column near 1 (exact), so that
// the norm of a column near 1e-200 is not lost to underflowing squares.
PyResult columnwise_reconstruction_error(const Value& X, const Value& A) {
  QV_TRY(X_columns, la_transpose_matrix(X));
  QV_TRY(A_columns, la_transpose_matrix(A));
  const auto& xs = py::seq_record(X_columns).items;
  const auto& as = py::seq_record(A_columns).items;
  std::vector<Value> errors;
  for (std::size_t j = 0; j < xs.size() && j < as.size(); ++j) {
    const int e = la_largest_exponent(as[j]);
    QV_TRY(x_column, la_scaled_by_power_of_two(xs[j], -e));
    QV_TRY(a_column, la_scaled_by_power_of_two(as[j], -e));
    QV_TRY(deviation, largest_deviation(py::make_list({x_column}), py::make_list({a_column})));
    QV_TRY(norm, la_compute_vector_norm(a_column));
    QV_TRY(scale, la_residual_scale(norm));
    QV_TRY(relative, py::py_truediv(deviation, scale));
    errors.push_back(std::move(relative));
  }
  return la_max_residual(errors);
}

// The largest |G_ij - A_ij| / sqrt(a_ii a_jj), G = L L^T: every term l_ik l_jk of a Cholesky factor
// is at most sqrt(a_ii a_jj) in size, so the recursion's rounding is bounded entry by entry on that
// scale, which follows A through every symmetric scaling D A D; against |A|_F a row and column far
// below the largest could be wholly wrong and pass. It is measured on D A D and D L with D the
// powers of two that bring the diagonal near 1 (exact), so no product of the measure underflows,
// not even for a diagonal of subnormals.
PyResult symmetric_reconstruction_error(const Value& L, const Value& A, std::int64_t n) {
  std::vector<int> s;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(a, entry(A, i, i));
    QV_TRY(d, py::py_as_f64(a));
    s.push_back(la_half_binary_exponent(d));
  }
  std::vector<Value> L_rows;
  std::vector<Value> A_rows;
  std::vector<double> roots;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(L_row, item(L, i));
    QV_TRY(scaled_row, la_scaled_by_power_of_two(L_row, -s[i]));
    L_rows.push_back(std::move(scaled_row));
    std::vector<Value> A_row;
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(a, entry(A, i, j));
      QV_TRY(scaled, la_as_read_scaled_by_power_of_two(a, -(s[i] + s[j])));
      if (j == i) {
        QV_TRY(d, py::py_as_f64(scaled));
        roots.push_back(libm::libm_sqrt(std::fabs(d)));
      }
      A_row.push_back(std::move(scaled));
    }
    A_rows.push_back(py::make_list(std::move(A_row)));
  }
  const Value L_scaled = py::make_list(std::move(L_rows));
  const Value A_scaled = py::make_list(std::move(A_rows));
  QV_TRY(T, la_transpose_matrix(L_scaled));
  QV_TRY(G, la_multiply_matrices_float(L_scaled, T));
  std::vector<Value> errors;
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(g, entry(G, i, j));
      QV_TRY(a, entry(A_scaled, i, j));
      QV_TRY(difference, py::py_sub(g, a));
      QV_TRY(deviation, py::py_abs(difference));
      QV_TRY(scale, la_residual_scale(Value::float64(roots[i] * roots[j])));
      QV_TRY(relative, py::py_truediv(deviation, scale));
      errors.push_back(std::move(relative));
    }
  return la_max_residual(errors);
}

PyResult larger(const Value& a, const Value& b) {
  const Value both[] = {a, b};
  return la_max_residual(both);
}

// M with column j multiplied by 2^-exponents[j] (exact unless an entry falls below the normal
// range), as new Lists of Floats; an input's entries as read (la_as_read_times_power_of_two).
PyResult columns_scaled(const Value& M, const std::vector<int>& exponents, bool as_read = false) {
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(M).items) {
    std::vector<Value> entries;
    const auto& xs = py::seq_record(row).items;
    for (std::size_t j = 0; j < xs.size(); ++j) {
      QV_TRY(x, py::py_as_f64(xs[j]));
      const int e = j < exponents.size() ? exponents[j] : 0;
      entries.push_back(Value::float64(as_read ? la_as_read_times_power_of_two(x, -e) : la_times_power_of_two(x, -e)));
    }
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

// Every row of M reversed, as new Lists.
PyResult rows_reversed(const Value& M) {
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(M).items) {
    QV_TRY(backwards, py::py_reversed(row));
    rows.push_back(std::move(backwards));
  }
  return py::make_list(std::move(rows));
}

// The sorted List of the rows of M, each as a Tuple.
PyResult sorted_row_tuples(const Value& M) {
  QV_TRY(rows, py::py_iter_collect(M));
  std::vector<Value> tuples;
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    tuples.push_back(py::make_tuple(std::move(entries)));
  }
  return py::py_sorted(py::make_list(std::move(tuples)), false);
}

// Whether P is a permutation matrix: its rows, as a multiset, are those of the identity, and every
// column sums to 1.
PyResultOf<bool> is_permutation(const Value& P, std::int64_t n) {
  QV_TRY(identity, la_make_identity(Value::int64(n)));
  QV_TRY(p_rows, sorted_row_tuples(P));
  QV_TRY(identity_rows, sorted_row_tuples(identity));
  if (!py::py_eq(p_rows, identity_rows)) return false;
  QV_TRY(rows, py::py_iter_collect(P));
  QV_TRY(columns, py::py_zip(rows));
  bool sums_to_one = true;
  for (const Value& column : py::seq_record(columns).items) {
    QV_TRY(sum, py::py_sum(column, Value::int64(0)));
    sums_to_one = sums_to_one && py::py_eq(sum, Value::int64(1));
  }
  return sums_to_one;
}

// Whether P as answered is exactly positive semidefinite and det U has the sign of det A exactly, A
// read as the compute reads it (a typed 0.1 is 1/10). The Cholesky test in floats passes a P whose
// smallest eigenvalue lies below the rounding of its pivots, negative too, and with it a U reflected
// from the polar factor, whose U P still reproduces A to A's rounding. A singular A has no sign to
// hold U to.
PyResultOf<bool> polar_factors_exactly_right(const Value& A, const Value& U, const Value& P) {
  auto exact_P = la_exact_rows(P, FloatReading::kBinary);
  auto exact_U = la_exact_rows(U, FloatReading::kBinary);
  if (!exact_P || !exact_U) return false;
  if (!la_exactly_semidefinite(std::move(*exact_P))) return false;
  QV_TRY(det_A, decomposition_support::determinant_sign(A));
  return det_A == 0 || la_exact_determinant_sign(std::move(*exact_U)) == det_A;
}

// Whether claimed polar factors are held exactly, decided on the claim alone: n >= 3 and the two
// smallest eigenvalues of the claimed P in magnitude (sigma_(n-1) and sigma_n), found by the
// symmetric rotations, below twice kPolarExactGap of its largest. The compute decides on its own
// sweeps of A with kPolarExactGap: the margin takes in every answer of its exact route, whose P
// holds A's singular values to its rounding, and a float answer within the margin is withheld and
// answered by the exact route. A P the rotations do not diagonalise is held exactly too.
PyResultOf<bool> polar_judged_exactly(const Value& P_scaled, std::int64_t n) {
  if (n < 3) return false;
  PyResult diagonalized = la_diagonalize_symmetric(P_scaled);
  if (!diagonalized) {
    if (diagonalized.error().kind == py::PyErrorKind::Value) return true;
    return std::unexpected(std::move(diagonalized.error()));
  }
  QV_TRY(values, la_doubles_of(py::tuple_items(*diagonalized)[0]));
  std::vector<double> sizes;
  for (double x : values) sizes.push_back(std::fabs(x));
  std::sort(sizes.begin(), sizes.end());
  return sizes[0] + sizes[1] < 2 * kPolarExactGap * sizes.back();
}

}  // namespace

// ---- LU: P a permutation, L unit lower triangular with |l_ij| <= 1 + 1e-12, U upper triangular -----

PyResult la_check_lu_factors(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(P, lookup(outputs, "P"));
  QV_TRY(L, lookup(outputs, "L"));
  QV_TRY(U, lookup(outputs, "U"));
  QV_TRY(n, length(A));
  if (!la_has_shape(P, n, n) || !la_has_shape(L, n, n) || !la_has_shape(U, n, n)) return la_get_fail_residual();
  QV_TRY(permutation, is_permutation(P, n));
  if (!permutation) return la_get_fail_residual();
  bool unit_diagonal = true;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(d, entry(L, i, i));
    unit_diagonal = unit_diagonal && py::py_eq(d, Value::float64(1.0));
  }
  if (!unit_diagonal) return la_get_fail_residual();
  QV_TRY(l_upper, any_in_triangle(n, false, nonzero_in(L)));
  if (l_upper) return la_get_fail_residual();
  QV_TRY(bound, py::py_add(Value::int64(1), Value::float64(1e-12)));
  QV_TRY(too_large, any_in_triangle(n, true, [&](std::int64_t i, std::int64_t j) -> PyResultOf<bool> {
           QV_TRY(l, entry(L, i, j));
           QV_TRY(magnitude, py::py_abs(l));
           return py::py_lt(bound, magnitude);
         }));
  if (too_large) return la_get_fail_residual();
  QV_TRY(u_lower, any_in_triangle(n, true, nonzero_in(U)));
  if (u_lower) return la_get_fail_residual();
  QV_TRY(LU, la_multiply_matrices_float(L, U));
  QV_TRY(PLU, la_multiply_matrices_float(P, LU));
  return columnwise_reconstruction_error(PLU, A);
}

// ---- Cholesky: L lower triangular with a positive diagonal, L L^T = A -----------------------------

PyResult la_cholesky_check_reference(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(L, lookup(outputs, "L"));
  QV_TRY(n, length(A));
  if (!la_has_shape(L, n, n)) return la_get_fail_residual();
  QV_TRY(upper, any_in_triangle(n, false, nonzero_in(L)));
  if (upper) return la_get_fail_residual();
  QV_TRY(bad_diagonal, some_diagonal_not_positive(L, n));
  if (bad_diagonal) return la_get_fail_residual();
  QV_TRY(reconstruction, symmetric_reconstruction_error(L, A, n));
  // A nearly singular A reproduced by a wrong L: its entries are judged against A's exact minors.
  QV_TRY(exactly, exact_factor_route::cholesky_judged_exactly(L, A, n));
  if (!exactly) return reconstruction;
  QV_TRY(rounded_once, exact_factor_route::cholesky_rounded_once(L, A));
  return rounded_once ? reconstruction : la_get_fail_residual();
}

// ---- QR: Q m x n with orthonormal columns, R upper triangular with a positive diagonal ------------

// Each column of A - Q R is measured against that column's own norm, with column j of A and of R
// scaled by the power of two that brings A's column near 1: a column far below the others (1e-100
// beside 1e100) is then as visible as the largest, where a residual against |A|_F passed a column of
// R that was plainly wrong. A zero column of A (never answered) is measured against 1.
PyResult la_check_qr_factors(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(Q, lookup(outputs, "Q"));
  QV_TRY(R, lookup(outputs, "R"));
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  if (!la_has_shape(Q, m, n) || !la_has_shape(R, n, n)) return la_get_fail_residual();
  QV_TRY(below, any_in_triangle(n, true, nonzero_in(R)));
  if (below) return la_get_fail_residual();
  QV_TRY(bad_diagonal, some_diagonal_not_positive(R, n));
  if (bad_diagonal) return la_get_fail_residual();
  QV_TRY(e_orth, orthogonality_error(Q, n));
  QV_TRY(A_columns, la_transpose_matrix(A));
  std::vector<int> exponents;
  for (const Value& column : py::seq_record(A_columns).items) exponents.push_back(la_largest_exponent(column));
  QV_TRY(A_scaled, columns_scaled(A, exponents, true));
  QV_TRY(R_scaled, columns_scaled(R, exponents));
  QV_TRY(QR, la_multiply_matrices_float(Q, R_scaled));
  QV_TRY(QR_columns, la_transpose_matrix(QR));
  QV_TRY(scaled_columns, la_transpose_matrix(A_scaled));
  std::vector<Value> residuals{e_orth};
  for (std::int64_t j = 0; j < n; ++j) {
    QV_TRY(column, item(scaled_columns, j));
    QV_TRY(product_column, item(QR_columns, j));
    QV_TRY(norm, la_compute_vector_norm(column));
    const Value scale = py::py_eq(norm, Value::int64(0)) ? Value::float64(1.0) : norm;
    // Entries of R among the subnormals hold their value only to half their spacing, 2^-1075: n of
    // them times entries of Q (at most 1) may miss A's column by that much with R as right as the
    // floats allow. At the column's scale it is nothing for a column of ordinary size.
    const double allowance = la_times_power_of_two(static_cast<double>(n), float_range::kLowestSubnormal - 1 -
                                                                                exponents[static_cast<std::size_t>(j)]);
    const auto& want = py::seq_record(column).items;
    const auto& got = py::seq_record(product_column).items;
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
      QV_TRY(difference, py::py_sub(got[i], want[i]));
      QV_TRY(miss, py::py_abs(difference));
      QV_TRY(miss_value, py::py_as_f64(miss));
      const Value magnitude = Value::float64(std::isnan(miss_value) || miss_value > allowance ? miss_value - allowance : 0.0);
      QV_TRY(relative, py::py_truediv(magnitude, scale));
      residuals.push_back(std::move(relative));
    }
  }
  // A nearly singular A reproduced by a wrong Q: both factors are judged against A's exact minors.
  QV_TRY(exactly, exact_factor_route::qr_judged_exactly(R, A, n));
  if (exactly) {
    QV_TRY(rounded_once, exact_factor_route::qr_rounded_once(Q, R, A));
    if (!rounded_once) return la_get_fail_residual();
  }
  return la_max_residual(residuals);
}

// ---- polar: U orthogonal, det U of det A's sign, P exactly symmetric and positive definite, U P = A

// P and A are measured scaled by the power of two that brings the largest entry of A near 1: the
// Cholesky test squares entries of P, which overflowed from 1e155 on, and the reconstruction error
// is then relative to |A| at every size.

PyResult la_check_polar_factors(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(U, lookup(outputs, "U"));
  QV_TRY(P, lookup(outputs, "P"));
  QV_TRY(n, length(A));
  if (!la_has_shape(U, n, n) || !la_has_shape(P, n, n) || !is_exactly_symmetric(P, n)) return la_get_fail_residual();
  const int e = la_largest_exponent(A);
  QV_TRY(P_scaled, la_scaled_by_power_of_two(P, -e));
  QV_TRY(A_scaled, la_scaled_by_power_of_two(A, -e));
  QV_TRY(positive, decomposition_support::polar_factor_passes_cholesky(P, n, e));
  if (!positive) return la_get_fail_residual();
  QV_TRY(exactly_right, polar_factors_exactly_right(A, U, P));
  if (!exactly_right) return la_get_fail_residual();
  QV_TRY(e_orth, orthogonality_error(U, n));
  QV_TRY(UP, la_multiply_matrices_float(U, P_scaled));
  QV_TRY(e_rec, reconstruction_error(UP, A_scaled));
  QV_TRY(measured, larger(e_orth, e_rec));
  // Where sigma_(n-1) + sigma_n is small, a wrong U still reproduces A and stays orthogonal to the
  // rounding of floats: there U and P are held, exactly, to what one rounding of each entry allows.
  QV_TRY(exactly, polar_judged_exactly(P_scaled, n));
  if (!exactly) return measured;
  QV_TRY(E, la_exact_matrix_entries(A));
  QV_TRY(U_floats, exact_factor_route::float_rows(U));
  QV_TRY(P_floats, exact_factor_route::float_rows(P));
  return la_polar_factors_rounded_once(E, U_floats, P_floats) ? measured : la_get_fail_residual();
}

// ---- low-rank: the same answer recomputed with the columns of A in reverse order ------------------

// The deviations are measured on everything scaled by the power of two that brings the largest
// entry of A near 1, so they are relative to |A|_F at every size (max(1, |A|_F) alone passed any
// claim for a matrix of entries near 1e-170). The two errors are the tail singular values and are
// judged against themselves: against |A|_F, an error of 0.07 beside a sigma_1 of 1e140 could be
// doubled unseen. The plain sweeps know a value only to within about 1e-16 |A|_F, so there the
// error's own size is floored at kPlainErrorFloor |A|_F; the sweeps with each column at its own
// scale know a nonzero value relative to itself, so there the floor stays only where the exact
// rank says the tail is 0 and both errors are rounding residue. Such values are held only to about
// 1e-7 of themselves (the compute refuses them from 1e-6 off), so their deviation counts at
// kColumnScaledShare of itself: a millionth off still fails.
constexpr double kPlainErrorFloor = 1e-5;
constexpr double kColumnScaledShare = 1e-2;

// |claimed - expected| / max(|expected|, floor), all at the scale 2^-e; kColumnScaledShare of it for
// a floor of 0.
PyResult error_deviation(const Value& claimed_value, const Value& expected_value, int e, double floor) {
  QV_TRY(claimed_float, py::py_as_f64(claimed_value));
  QV_TRY(expected_float, py::py_as_f64(expected_value));
  const Value claimed = Value::float64(la_times_power_of_two(claimed_float, -e));
  const Value expected = Value::float64(la_times_power_of_two(expected_float, -e));
  QV_TRY(difference, py::py_sub(claimed, expected));
  QV_TRY(magnitude, py::py_abs(difference));
  QV_TRY(size, py::py_abs(expected));
  const Value candidates[] = {Value::float64(floor), size};
  QV_TRY(denominator, py::py_min_max(candidates, true));
  if (denominator.float_value() == 0.0)
    return magnitude.float_value() == 0.0 ? PyResult(Value::float64(0.0)) : la_get_fail_residual();
  QV_TRY(relative, py::py_truediv(magnitude, denominator));
  if (floor > 0.0) return relative;
  return py::py_mul(relative, Value::float64(kColumnScaledShare));
}

// The floor of the errors' own size, at the scale of A_scaled: see kPlainErrorFloor.
py::PyResultOf<double> error_floor(const Value& A, const Value& scale, std::int64_t k) {
  const double plain = kPlainErrorFloor * scale.float_value();
  if (!la_svd_column_scales(A)) return plain;
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(rank_value, la_compute_rank(exact));
  QV_TRY(rank, py::py_as_i64(rank_value));
  return rank > k ? 0.0 : plain;
}

PyResult la_check_low_rank_by_reversal(const Value& inputs, const Value& outputs) {
  return la_check_low_rank_against(inputs, outputs, la_low_rank_approximation_answer);
}

PyResult la_check_low_rank_against(const Value& inputs, const Value& outputs, LowRankCompute compute) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(k_input, lookup(inputs, "k"));
  QV_TRY(k, py::py_int(k_input));
  QV_TRY(B, rows_reversed(A));
  const Value args[] = {B, k};
  QV_TRY(reference_answer, compute(std::span<const Value>(args)));
  const Value& reference = reference_answer.outputs;
  QV_TRY(reference_approximation, lookup(reference, "approximation"));
  QV_TRY(mirrored, rows_reversed(reference_approximation));
  const int e = la_largest_exponent(A);
  QV_TRY(A_scaled, la_scaled_by_power_of_two(A, -e));
  QV_TRY(scale, frobenius_scale(A_scaled));
  QV_TRY(approximation, lookup(outputs, "approximation"));
  QV_TRY(rows, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(columns, length(first_row));
  if (!la_has_shape(approximation, rows, columns)) return la_get_fail_residual();
  QV_TRY(approximation_scaled, la_scaled_by_power_of_two(approximation, -e));
  QV_TRY(mirrored_scaled, la_scaled_by_power_of_two(mirrored, -e));
  QV_TRY(d_approx, largest_deviation(approximation_scaled, mirrored_scaled));
  std::vector<Value> deviations;
  QV_TRY(d_approx_scaled, py::py_truediv(d_approx, scale));
  deviations.push_back(std::move(d_approx_scaled));
  QV_TRY(k_count, py::py_as_i64(k));
  QV_TRY(floor, error_floor(A, scale, k_count));
  // error2 is sigma_(k+1), each value owed accuracy relative to itself: the (k+1)-th largest root
  // of the Gram matrix's exact polynomial must lie around it. The comparison with the reference
  // below sees a tail value only against a floor of |A|_F.
  if (k_count < std::min(rows, columns)) {
    QV_TRY(claimed_error2, lookup(outputs, "error2"));
    QV_TRY(error2, py::py_as_f64(claimed_error2));
    QV_TRY(polynomial, la_gram_spectrum_polynomial(A));
    if (!la_holds_as_ordered_root(polynomial, error2, static_cast<std::size_t>(k_count) + 1, kClaimBand, true))
      return la_get_fail_residual();
    // errorF is the length of the whole tail, held to its exact values the same way: the reference
    // below sees a tail far below |A|_F only against a floor of |A|_F, and a thousandth off with it.
    QV_TRY(claimed_errorF, lookup(outputs, "errorF"));
    QV_TRY(errorF, py::py_as_f64(claimed_errorF));
    if (!la_holds_as_tail_length(polynomial, static_cast<std::size_t>(k_count) + 1, reference_answer.tail, errorF,
                                 kClaimBand))
      return la_get_fail_residual();
  }
  for (std::string_view key : {"error2", "errorF"}) {
    QV_TRY(claimed_value, lookup(outputs, key));
    QV_TRY(expected_value, lookup(reference, key));
    QV_TRY(deviation, error_deviation(claimed_value, expected_value, e, floor));
    deviations.push_back(std::move(deviation));
  }
  return la_max_residual(deviations);
}

// ---- square root: X exactly symmetric and positive definite, X X = A -----------------------------

PyResult la_measure_square_root_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(X, lookup(outputs, "sqrt"));
  QV_TRY(n, length(A));
  if (!la_has_shape(X, n, n) || !is_exactly_symmetric(X, n)) return la_get_fail_residual();
  QV_TRY(factor, decomposition_support::cholesky_factor(X, n));
  if (!factor) return la_get_fail_residual();
  QV_TRY(XX, la_multiply_matrices_float(X, X));
  return reconstruction_error(XX, A);
}

// ---- exponential: against two more squarings, and the commutation A e^A = e^A A -----------------

PyResult la_measure_exponential_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(E, lookup(outputs, "exponential"));
  QV_TRY(n, length(A));
  if (!la_has_shape(E, n, n)) return la_get_fail_residual();
  QV_TRY(R, la_expm_scaling_squaring(A, Value::int64(2)));
  std::vector<Value> magnitudes{Value::float64(1.0)};
  for (const Value& row : py::seq_record(R).items)
    for (const Value& r : py::seq_record(row).items) {
      QV_TRY(magnitude, py::py_abs(r));
      magnitudes.push_back(std::move(magnitude));
    }
  QV_TRY(scale, decomposition_support::largest_of(std::move(magnitudes)));
  QV_TRY(d1, largest_deviation(E, R));
  QV_TRY(r1, py::py_truediv(d1, scale));
  QV_TRY(AE, la_multiply_matrices_float(A, E));
  QV_TRY(EA, la_multiply_matrices_float(E, A));
  QV_TRY(d2, largest_deviation(AE, EA));
  QV_TRY(size, frobenius_scale(A));
  QV_TRY(denominator, py::py_mul(scale, size));
  QV_TRY(r2, py::py_truediv(d2, denominator));
  return larger(r1, r2);
}

// ---- matrix norms ------------------------------------------------------------------------------

PyResult la_measure_matrix_norms_residual(const Value& claimed, const Value& recomputed, const Value& sigma_max,
                                          int scale) {
  const Value two = Value::int64(2);
  QV_TRY(claimed_f, lookup(claimed, "frobenius"));
  QV_TRY(recomputed_f, lookup(recomputed, "frobenius"));
  QV_TRY(claimed_square, py::py_pow(claimed_f, two));
  QV_TRY(recomputed_square, py::py_pow(recomputed_f, two));
  QV_TRY(difference, py::py_sub(claimed_square, recomputed_square));
  QV_TRY(magnitude, py::py_abs(difference));
  const Value candidates[] = {Value::float64(1.0), recomputed_square};
  QV_TRY(denominator, py::py_min_max(candidates, true));
  QV_TRY(r_f, py::py_truediv(magnitude, denominator));
  std::vector<Value> residuals{r_f};
  for (std::string_view key : {"norm1", "norm_inf"}) {
    QV_TRY(a, lookup(claimed, key));
    QV_TRY(b, lookup(recomputed, key));
    QV_TRY(r, la_measure_scalar_residual(a, b));
    residuals.push_back(std::move(r));
  }
  QV_TRY(claimed_2, lookup(claimed, "norm2"));
  // norm2 is rounded once where it lies below the normal floats; sigma_max was never rounded so.
  QV_TRY(deviation_2, py::py_sub(claimed_2, sigma_max));
  QV_TRY(beyond_2, la_beyond_subnormal_rounding(deviation_2, scale));
  QV_TRY(size_claimed, py::py_abs(claimed_2));
  QV_TRY(size_sigma, py::py_abs(sigma_max));
  const Value sizes[] = {Value::float64(1.0), size_claimed, size_sigma};
  QV_TRY(size_2, py::py_min_max(sizes, true));
  QV_TRY(r_2, py::py_truediv(beyond_2, size_2));
  residuals.push_back(std::move(r_2));
  return la_max_residual(residuals);
}

}  // namespace qv::la
