// The characteristic polynomial of a square matrix, exact: Faddeev-LeVerrier in fractions, checked
// by Newton's identities on the exact traces of the powers of A. Entries are made exact first, so a
// typed 0.1 is 1/10; an exact coefficient beyond the float range is refused rather than shown
// rounded to 0.0 or infinity.
#include "procedures/eigen/eigenvalues.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/systems/linear_systems.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::length;
using matrix_access::lookup;
using py::PyResult;
using py::Value;

Value fraction_of(std::int64_t n) { return py::make_fraction(py::Rational(n)); }

// The sum of M[i][i] in order, from Fraction(0).
PyResult exact_trace(const Value& M, std::int64_t n) {
  std::vector<Value> diagonal;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(d, entry(M, i, i));
    diagonal.push_back(std::move(d));
  }
  return py::py_sum(py::make_list(std::move(diagonal)), fraction_of(0));
}

// P + c I entry by entry, over the rows of P and I taken in step.
PyResult plus_multiple_of_identity(const Value& P, const Value& c, const Value& I) {
  std::vector<Value> rows;
  const auto& p_rows = py::seq_record(P).items;
  const auto& i_rows = py::seq_record(I).items;
  for (std::size_t r = 0; r < p_rows.size() && r < i_rows.size(); ++r) {
    const auto& p = py::seq_record(p_rows[r]).items;
    const auto& e = py::seq_record(i_rows[r]).items;
    std::vector<Value> row;
    for (std::size_t j = 0; j < p.size() && j < e.size(); ++j) {
      QV_TRY(ce, py::py_mul(c, e[j]));
      QV_TRY(sum, py::py_add(p[j], ce));
      row.push_back(std::move(sum));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

}  // namespace

// ---- characteristic_polynomial -------------------------------------------------------------------

PyResult la_characteristic_polynomial_compute(std::span<const Value> inputs) {
  QV_TRY(limit, la_get_max_dim());
  QV_TRY(read, matrix_access::read_matrix(py::py_arg(inputs, 0), "A", true, limit));
  QV_TRY(A, la_make_exact_matrix(read));
  QV_TRY(n, length(A));
  std::vector<Value> c = {fraction_of(1)};
  const Value I = la_exact_identity(n);
  Value M;
  for (std::int64_t k = 1; k <= n; ++k) {
    if (k == 1) {
      M = la_exact_identity(n);
    } else {
      QV_TRY(AM, la_multiply_matrices(A, M));
      QV_TRY(next, plus_multiple_of_identity(AM, c.back(), I));
      M = std::move(next);
    }
    QV_TRY(P, la_multiply_matrices(A, M));
    QV_TRY(t, exact_trace(P, n));
    QV_TRY(minus_t, py::py_neg(t));
    QV_TRY(ck, py::py_truediv(minus_t, Value::int64(k)));
    c.push_back(std::move(ck));
  }
  QV_TRY(coefficients, la_float_answers(c, "coefficients"));
  return matrix_access::with_output("coefficients", std::move(coefficients));
}

PyResult la_check_characteristic_coefficients(const Value& inputs, const Value& outputs) {
  QV_TRY(input_A, lookup(inputs, "A"));
  QV_TRY(A, la_make_exact_matrix(input_A));
  QV_TRY(n, length(input_A));
  QV_TRY(claimed, lookup(outputs, "coefficients"));
  QV_TRY(count, length(claimed));
  if (count != n + 1) return la_get_fail_residual();
  // p[k - 1] = tr(A^k); then Newton's identities r_k = -(p_k + sum r_i p_(k-i)) / k.
  std::vector<Value> p;
  QV_TRY(rows, py::py_iter_collect(A));
  Value P = py::make_list(std::move(rows));
  for (std::int64_t k = 1; k <= n; ++k) {
    QV_TRY(t, exact_trace(P, n));
    p.push_back(std::move(t));
    QV_TRY(next, la_multiply_matrices(P, A));
    P = std::move(next);
  }
  std::vector<Value> r = {fraction_of(1)};
  for (std::int64_t k = 1; k <= n; ++k) {
    Value s = fraction_of(0);
    for (std::int64_t i = 1; i < k; ++i) {
      QV_TRY(term, py::py_mul(r[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(k - 1 - i)]));
      QV_TRY(sum, py::py_add(s, term));
      s = std::move(sum);
    }
    QV_TRY(total, py::py_add(p[static_cast<std::size_t>(k - 1)], s));
    QV_TRY(minus_total, py::py_neg(total));
    QV_TRY(rk, py::py_truediv(minus_total, Value::int64(k)));
    r.push_back(std::move(rk));
  }
  // Coefficient k is homogeneous of degree k in A: both sides are measured as the coefficients of
  // A 2^-e, largest entry in [1/2, 1), each scaled exactly by 2^-ek (the reference before its one
  // rounding), so that a coefficient far below the leading 1 (the determinant of a matrix at 1e-100)
  // is judged at the size it has in the problem rather than against 1.
  const int e = la_largest_exponent(input_A);
  QV_TRY(claimed_scaled, eigen_scaling::scaled_by_degree(claimed, e, 0));
  QV_TRY(reference_scaled, eigen_scaling::scaled_by_degree(py::make_list(std::move(r)), e, 0));
  QV_TRY(expected, la_convert_to_float(reference_scaled));
  // Coefficient k below the normal floats is rounded to a multiple of 2^-1074, 2^(-1075-ek) once
  // scaled: that much of its gap is its rounding.
  QV_TRY(claims, la_doubles_of(claimed_scaled));
  QV_TRY(references, la_doubles_of(expected));
  if (claims.size() != references.size()) return la_get_fail_residual();
  std::vector<Value> judged;
  for (std::size_t k = 0; k < claims.size(); ++k) {
    if (la_subnormal_rounding(e * static_cast<int>(k)) == 0.0) {
      judged.push_back(Value::float64(claims[k]));
      continue;
    }
    QV_TRY(gap, la_beyond_subnormal_rounding(Value::float64(claims[k] - references[k]), e * static_cast<int>(k)));
    const double beyond = gap.float_value();
    judged.push_back(Value::float64(references[k] + (claims[k] < references[k] ? -beyond : beyond)));
  }
  return la_measure_residual_against(py::make_list(std::move(judged)), expected);
}

pack::NativeResult la_characteristic_polynomial_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_characteristic_coefficients);
}

}  // namespace qv::la
