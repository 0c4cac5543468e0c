// The matrix norms and the condition number, each compute beside its check. The Frobenius, 1- and
// infinity-norms and the 1-norm condition number are exact sums over the entries' decimal values,
// rounded once; the 2-norm quantities come from the one-sided Jacobi SVD. The norms' check
// decomposes a reordered matrix with the same singular values, so the sweeps meet the columns in
// another order; the condition number's check holds the 2-norm one to the exact ratio of the
// extreme singular values, found by exact root counts on the Gram matrix's polynomial.
//
// Sizes: a sum of squares beyond the range of floats is rounded after dividing out a power of four,
// and every answer that no float holds is refused with its size, as the determinant is. The checks
// compare the claims on the problem scaled by the power of two that brings the largest entry of A
// near 1, so a wrong norm of a matrix of entries near 1e-170 fails as it fails near 1.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "reading/readers.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/pow.hpp"
#include "py/subscript.hpp"
#include "pyfrac/fraction_new.hpp"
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

// The exact Fraction of a Float.
PyResult exact_of(double x) {
  const Value v = Value::float64(x);
  return pyfrac::pyfrac_new(std::span<const Value>(&v, 1));
}

// The exact 2^exponent.
PyResult exact_power_of_two(int exponent) {
  const Value two = Value::int64(2);
  QV_TRY(exact_two, pyfrac::pyfrac_new(std::span<const Value>(&two, 1)));
  return py::py_pow(exact_two, Value::int64(exponent));
}

// sqrt(float(sum)) of an exact non-negative sum of squares. While the sum lies within 2^-kEdgeBand
// .. 2^kEdgeBand it is rounded as it is; beyond, float() would overflow (an Overflow error, the
// engine-defect message) or lose its bits, so a power of four is divided out exactly and its root,
// a power of two, multiplied back: the answer, or the refusal of one no float holds.
PyResult root_of_exact_sum(const Value& sum, std::string_view symbol) {
  QV_TRY(exact, pyfrac::pyfrac_new(std::span<const Value>(&sum, 1)));
  const py::Rational& q = py::fraction_value(exact);
  const long bits = la_rough_binary_exponent(q);
  if (q.numerator().bit_length() == 0 || (bits > -float_range::kEdgeBand && bits < float_range::kEdgeBand)) {
    QV_TRY(rounded, py::py_float(sum));
    return pymath::pymath_call("sqrt", rounded);
  }
  const int half = static_cast<int>(bits / 2);
  QV_TRY(power, exact_power_of_two(-2 * half));
  QV_TRY(reduced, py::py_mul(exact, power));
  QV_TRY(rounded, py::py_float(reduced));
  QV_TRY(root, pymath::pymath_call("sqrt", rounded));
  return la_scaled_float_answer(root.float_value(), half, symbol);
}

// The scaled SVD of A, or of its transpose when A is wide (m >= n for the kernel).
py::PyResultOf<ScaledSvd> tall_scaled_svd(const Value& A) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  if (m >= n) return la_jacobi_svd_values(A);
  QV_TRY(T, la_transpose_matrix(A));
  return la_jacobi_svd_values(T);
}

// The largest singular value of a matrix with the same singular values as A that the compute did
// not decompose (the transpose of a wide A, else A with every row reversed), times 2^-shift.
PyResult independent_sigma_max(const Value& A, int shift) {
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
  QV_TRY(svd, la_jacobi_svd_values(M));
  QV_TRY(top, item(svd.S, 0));
  return Value::float64(la_times_power_of_two(top.float_value(), svd.exponent - shift));
}

// float(|E|_1 |E^-1|_1), both norms and their product exact.
PyResult exact_cond1(const Value& E) {
  QV_TRY(inverse, la_invert_matrix(E));
  QV_TRY(norm_e, la_compute_matrix_norm1(E));
  QV_TRY(norm_inverse, la_compute_matrix_norm1(inverse));
  QV_TRY(product, py::py_mul(norm_e, norm_inverse));
  return la_float_answer(product, "cond1");
}

// Whether the quotient q 2^d lies within 2^-51 of the exact ratio r (a few units in its last
// place), both fractions and exponents.
bool within_last_places(double q, int d, const ScaledDouble& r) {
  const int apart = d - r.exponent;
  if (apart < -2 || apart > 2) return false;
  const double aligned = la_times_power_of_two(q, apart);
  return std::fabs(aligned - r.fraction) <= 0x1p-51 * std::fabs(r.fraction);
}

// sigma_max / sigma_min of the nonsingular M with the exact det(M)^2, as a Float or the refusal of
// one no float holds, with its size. The values are divided with their own exponents: at the shared
// scale a sigma_min far below sigma_max (entries near 1e-150 beside 1e150) rounds to a subnormal or
// 0.0. The quotient of the sweeps' values, refined, is answered where it lies within a few units in
// its last place of the exact ratio of the values that M's typed decimals determine; elsewhere
// (values found with each column at its own scale that do not multiply to det(M)^2, a smallest
// value of 0.0 from columns proportional as floats, or a ratio further off) the exact ratio is.
PyResult sigma_ratio(const Value& M, const Value& gram_determinant) {
  QV_TRY(svd, la_jacobi_svd_values(M, true));
  QV_TRY(holds, la_sigma_product_holds(svd, gram_determinant));
  // Each value right relative to itself: the smallest decides the ratio's accuracy.
  QV_TRY(sigma, la_refined_sigma(M, std::move(svd.sigma)));
  QV_TRY(p, la_gram_spectrum_polynomial(M));
  const std::optional<ScaledDouble> exact_ratio = la_exact_sigma_ratio(p);
  if (!exact_ratio) return std::unexpected(py::value_error("the matrix is singular"));
  const auto& [top_fraction, top_exponent] = sigma.front();
  const auto& [bottom_fraction, bottom_exponent] = sigma.back();
  double quotient = exact_ratio->fraction;
  int exponent = exact_ratio->exponent;
  if (holds && bottom_fraction != 0.0) {
    const double found = top_fraction / bottom_fraction;
    if (within_last_places(found, top_exponent - bottom_exponent, *exact_ratio)) {
      quotient = found;
      exponent = top_exponent - bottom_exponent;
    }
  }
  const Value ratio = Value::float64(la_times_power_of_two(quotient, exponent));
  if (!std::isinf(ratio.float_value())) return ratio;
  QV_TRY(exact_quotient, exact_of(quotient));
  QV_TRY(power, exact_power_of_two(exponent));
  QV_TRY(exact_value, py::py_mul(exact_quotient, power));
  return la_refuse_out_of_range_of("cond2", exact_value);
}

// The four norms of a result dict, each times 2^shift, as a new dict of Floats.
PyResult shifted_norms(const Value& norms, int shift) {
  std::vector<std::pair<Value, Value>> items;
  for (std::string_view key : {"frobenius", "norm1", "norm_inf", "norm2"}) {
    QV_TRY(x, lookup(norms, key));
    QV_TRY(d, py::py_as_f64(x));
    items.emplace_back(py::make_str(key), Value::float64(la_times_power_of_two(d, shift)));
  }
  return py::make_dict(std::move(items));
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
  QV_TRY(frobenius, root_of_exact_sum(sum_of_squares, "frobenius"));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  QV_TRY(norm1_exact, largest_column_sum(E, n));
  QV_TRY(norm1, la_float_answer(norm1_exact, "norm1"));
  QV_TRY(norm_inf_exact, decomposition_support::largest_of(std::move(row_sums)));
  QV_TRY(norm_inf, la_float_answer(norm_inf_exact, "norm_inf"));
  QV_TRY(svd, tall_scaled_svd(A));
  QV_TRY(top, item(svd.S, 0));
  // The largest value made right relative to itself where the sweeps left it further off.
  const ScaledDouble found = svd.sigma.front();
  QV_TRY(sigma, la_refined_sigma(A, std::move(svd.sigma)));
  QV_TRY(norm2, sigma.front() == found ? la_scaled_float_answer(top.float_value(), svd.exponent, "norm2")
                                       : la_scaled_float_answer(sigma.front().fraction, sigma.front().exponent, "norm2"));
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
    const int e = la_largest_exponent(A);
    QV_TRY(sigma_max, independent_sigma_max(A, e));
    QV_TRY(claimed, shifted_norms(out, -e));
    QV_TRY(reference, shifted_norms(recomputed, -e));
    return la_measure_matrix_norms_residual(claimed, reference, sigma_max, e);
  });
}

// ---- condition_number ---------------------------------------------------------------------------

PyResult la_condition_number_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(E));
  if (py::py_eq(det, Value::int64(0))) return refuse(kConditionSingular);
  QV_TRY(det_squared, py::py_mul(det, det));
  QV_TRY(cond2, sigma_ratio(A, det_squared));
  QV_TRY(cond1, exact_cond1(E));
  return py::make_dict({{py::make_str("cond2"), cond2}, {py::make_str("cond1"), cond1}});
}

pack::NativeResult la_condition_number_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    // Against the exact ratio of the values that A's typed decimals determine, found by exact
    // counts on the polynomial of its Gram matrix rather than by the sweeps.
    QV_TRY(p, la_gram_spectrum_polynomial(A));
    const std::optional<ScaledDouble> exact_ratio = la_exact_sigma_ratio(p);
    if (!exact_ratio) return la_get_fail_residual();
    QV_TRY(E, la_make_exact_matrix(A));
    QV_TRY(claimed2, lookup(out, "cond2"));
    QV_TRY(positive, py::py_lt(Value::int64(0), claimed2));
    Value r2 = Value::float64(1.0);
    if (positive) {
      const Value ratio = Value::float64(la_times_power_of_two(exact_ratio->fraction, exact_ratio->exponent));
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
