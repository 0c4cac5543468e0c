// The orthogonal projection onto a column space and the full-rank pseudoinverse beside their
// checks, both from exact products and inverses of the matrix as read.
#include "procedures/systems/least_squares.hpp"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "procedures/common/entrywise_deviation.hpp"
#include "procedures/common/exact_judge.hpp"
#include "procedures/systems/least_squares_support.hpp"
#include "exact/decimal_units.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/float_range_constants.hpp"
#include "exact/request_memo.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/systems/subspace_measures.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::length;
using matrix_access::lookup;
using matrix_access::refuse;
using matrix_access::with_output;
using py::PyResult;
using py::PyResultOf;
using py::Value;
using namespace least_squares_support;

constexpr std::string_view kProjectionDependent = "the columns of A must be linearly independent";
constexpr std::string_view kNotFullRank =
    "this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only";

// A exact and read, with its exact rank and transpose: what the projection and the pseudoinverse
// both start from.
struct RankedExactMatrix {
  Value exact;
  Value transpose;
  std::int64_t rows;
  std::int64_t columns;
  std::int64_t rank;
};

PyResultOf<RankedExactMatrix> read_exact_with_rank(const Value& A) {
  QV_TRY(read, la_read_limited_matrix(A, "A", false));
  QV_TRY(exact, la_make_exact_matrix(read));
  QV_TRY(rows, length(read));
  QV_TRY(columns, la_count_columns(read));
  QV_TRY(rank, la_compute_rank(exact));
  QV_TRY(rank_count, py::py_as_i64(rank));
  QV_TRY(transpose, la_transpose_matrix(exact));
  return RankedExactMatrix{std::move(exact), std::move(transpose), rows, columns, rank_count};
}

// (left right)^-1 placed on the side `inverse_first` says: (A^T A)^-1 A^T or A^T (A A^T)^-1.
PyResult inverse_product(const Value& left, const Value& right, bool inverse_first) {
  QV_TRY(gram, la_multiply_matrices(left, right));
  QV_TRY(inverse, la_invert_matrix(gram));
  return inverse_first ? la_multiply_matrices(inverse, left) : la_multiply_matrices(right, inverse);
}

}  // namespace

// ---- projection_matrix --------------------------------------------------------------------------

PyResult la_projection_matrix_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_exact_with_rank(py::py_arg(inputs, 0)));
  if (A.rank != A.columns) return refuse(kProjectionDependent);
  // P = (A (A^T A)^-1) A^T: exactly symmetric and idempotent before the rounding.
  QV_TRY(pseudo, inverse_product(A.transpose, A.exact, true));
  QV_TRY(P, la_multiply_matrices(A.exact, pseudo));
  QV_TRY(projection, la_convert_to_float(P));
  return with_output("projection", std::move(projection));
}

PyResult la_check_projection_properties(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(P, lookup(outputs, "projection"));
  QV_TRY(m, length(A));
  QV_TRY(n, la_count_columns(A));
  // Every row is tested, not only the first: a short row would otherwise be passed over by zip.
  if (!la_has_shape(P, m, m)) return la_get_fail_residual();
  QV_TRY(PP, la_multiply_matrices_float(P, P));
  QV_TRY(PA, la_multiply_matrices_float(P, A));
  QV_TRY(Pt, la_transpose_matrix(P));
  QV_TRY(e_sym, la_largest_deviation(P, Pt));
  QV_TRY(e_idem, la_largest_deviation(PP, P));
  QV_TRY(fix, la_largest_deviation(PA, A));
  QV_TRY(norm_a, la_compute_frobenius_norm(A));
  QV_TRY(e_fix, relative_to(fix, 1.0, norm_a));
  std::vector<Value> diagonal;
  for (std::int64_t i = 0; i < m; ++i) {
    QV_TRY(p, entry(P, i, i));
    diagonal.push_back(std::move(p));
  }
  QV_TRY(trace, fsum_of(std::move(diagonal)));
  QV_TRY(trace_difference, py::py_sub(trace, Value::int64(n)));
  QV_TRY(e_trace, py::py_abs(trace_difference));
  const Value measures[] = {e_sym, e_idem, e_fix, e_trace};
  return la_max_residual(measures);
}

pack::NativeResult la_projection_matrix_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_projection_properties);
}

// ---- pseudoinverse ------------------------------------------------------------------------------

PyResult la_pseudoinverse_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_exact_with_rank(py::py_arg(inputs, 0)));
  // Independent columns are tested first, so a square invertible A answers its exact inverse.
  PyResult X = A.rank == A.columns ? inverse_product(A.transpose, A.exact, true)
               : A.rank == A.rows  ? inverse_product(A.exact, A.transpose, false)
                                   : refuse(kNotFullRank);
  if (!X) return X;
  QV_TRY(pseudoinverse, la_convert_to_float(*X));
  return with_output("pseudoinverse", std::move(pseudoinverse));
}

PyResult la_check_penrose_conditions(const Value& inputs, const Value& outputs) {
  QV_TRY(A, lookup(inputs, "A"));
  QV_TRY(X, lookup(outputs, "pseudoinverse"));
  QV_TRY(m, length(A));
  QV_TRY(n, la_count_columns(A));
  if (!la_has_shape(X, n, m)) return la_get_fail_residual();
  QV_TRY(M, la_multiply_matrices_float(A, X));
  QV_TRY(N, la_multiply_matrices_float(X, A));
  QV_TRY(norm_a, la_compute_frobenius_norm(A));
  QV_TRY(norm_x, la_compute_frobenius_norm(X));
  QV_TRY(sizes, py::py_mul(norm_a, norm_x));
  QV_TRY(s, la_at_least(1.0, sizes));

  // |P Q - R|_F: the Frobenius norm of one Penrose difference.
  auto difference_norm = [](const Value& P, const Value& Q, const Value& R) -> PyResult {
    QV_TRY(product, la_multiply_matrices_float(P, Q));
    QV_TRY(difference, la_difference_rows(product, R));
    return la_compute_frobenius_norm(difference);
  };
  // |M - M^T|_F for the two products that must be symmetric.
  auto asymmetry = [](const Value& M) -> PyResult {
    QV_TRY(Mt, la_transpose_matrix(M));
    QV_TRY(difference, la_difference_rows(M, Mt));
    return la_compute_frobenius_norm(difference);
  };
  QV_TRY(axa, difference_norm(M, A, A));
  QV_TRY(a_scale, py::py_mul(norm_a, s));
  QV_TRY(c1, relative_to(axa, kTinyScale, a_scale));
  QV_TRY(xax, difference_norm(N, X, X));
  QV_TRY(x_scale, py::py_mul(norm_x, s));
  QV_TRY(c2, relative_to(xax, kTinyScale, x_scale));
  QV_TRY(m_asymmetry, asymmetry(M));
  QV_TRY(c3, py::py_truediv(m_asymmetry, s));
  QV_TRY(n_asymmetry, asymmetry(N));
  QV_TRY(c4, py::py_truediv(n_asymmetry, s));
  const Value measures[] = {c1, c2, c3, c4};
  return la_max_residual(measures);
}

namespace {

// The claimed pseudoinverse against the exact one of the entries as read, entry by entry, each
// relative to itself (la_entrywise_residual). The Penrose products in floats see an entry only
// against |A| |X|, and on a graded or Jordan-like A a fault of 1e-6 in an entry far below |X| passes
// them; here it fails in any entry. FAIL_RESIDUAL where A has no full rank (the compute refuses it).
PyResult exact_pseudoinverse_deviation(const Value& A_in, const Value& X) {
  QV_TRY(A, read_exact_with_rank(A_in));
  PyResult exact = A.rank == A.columns ? inverse_product(A.transpose, A.exact, true)
                   : A.rank == A.rows  ? inverse_product(A.exact, A.transpose, false)
                                       : la_get_fail_residual();
  if (!exact) return exact;
  return la_entrywise_residual(X, *exact, EntryFloor::kSmallestNormal);
}

}  // namespace

pack::NativeResult la_pseudoinverse_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    QV_TRY(X, lookup(out, "pseudoinverse"));
    // The compute is exact: where the float conditions cannot confirm its rounding, the exact
    // comparison alone judges it.
    return la_floats_and_exact(la_check_penrose_conditions(in, out),
                               [&] { return exact_pseudoinverse_deviation(A, X); });
  });
}

}  // namespace qv::la
