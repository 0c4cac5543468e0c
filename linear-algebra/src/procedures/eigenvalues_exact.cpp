// The eigenvalue capabilities that decide exactly: the eigenvalues of a 2 x 2 matrix (the kind of
// the roots from the exact discriminant), the characteristic polynomial (Faddeev-LeVerrier, checked
// by Newton's identities) and positive definiteness (Sylvester's criterion on exact leading minors).
// Entries are made exact first, so a typed 0.1 is 1/10; only the reported numbers become Floats, and
// an exact number beyond the float range is refused rather than shown rounded to 0.0 or infinity.
#include "procedures/eigenvalues.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/answer_range.hpp"
#include "procedures/check.hpp"
#include "procedures/eigen_access.hpp"
#include "procedures/eigen_scaling.hpp"
#include "procedures/float_range.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_exact.hpp"
#include "procedures/kernels_float.hpp"
#include "procedures/matrices.hpp"
#include "procedures/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/methods.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using eigen_access::complex_of;
using eigen_access::extreme_of;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using matrix_access::lookup;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// A complex pair is claimed in order when its members are conjugate within this multiple of the scale.
constexpr double kConjugateTolerance = 1e-12;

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

// The exact `values` answered as Floats under the output `symbol`: one out of the float range (a
// nonzero minor that would show as 0.0) refuses the answer rather than showing a wrong number.
PyResult answer_list(const std::vector<Value>& values, std::string_view symbol) {
  std::vector<Value> floats;
  for (const Value& v : values) {
    QV_TRY(f, la_float_answer(v, symbol));
    floats.push_back(std::move(f));
  }
  return py::make_list(std::move(floats));
}

// Entry i of the List or Tuple x times 2^-(e (i + first)): the coefficients or minors of A 2^-e
// from those of A, entry i being homogeneous of degree i + first in A. Anything else unchanged, for
// the residual measure to fail on.
PyResult scaled_by_degree(const Value& x, int e, int first) {
  if (!x.is(py::ValueKind::List) && !x.is(py::ValueKind::Tuple)) return x;
  const auto& items = x.is(py::ValueKind::List) ? py::seq_record(x).items : py::tuple_items(x);
  std::vector<Value> scaled;
  scaled.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    QV_TRY(entry, la_scaled_by_power_of_two(items[i], -e * (static_cast<int>(i) + first)));
    scaled.push_back(std::move(entry));
  }
  return py::make_list(std::move(scaled));
}

// The n x n exact identity, or c I for a given coefficient c, built entry by entry.
Value exact_identity(std::int64_t n) {
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) row.push_back(fraction_of(i == j ? 1 : 0));
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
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

// (tr, det) = (a + d, a d - b c) of the 2 x 2 matrix M, in the arithmetic of its entries.
PyResultOf<std::pair<Value, Value>> trace_and_determinant(const Value& M) {
  QV_TRY(a, entry(M, 0, 0));
  QV_TRY(b, entry(M, 0, 1));
  QV_TRY(c, entry(M, 1, 0));
  QV_TRY(d, entry(M, 1, 1));
  QV_TRY(tr, py::py_add(a, d));
  QV_TRY(ad, py::py_mul(a, d));
  QV_TRY(bc, py::py_mul(b, c));
  QV_TRY(det, py::py_sub(ad, bc));
  return std::pair{std::move(tr), std::move(det)};
}

// The exact matrix M times 2^k, entry by entry; M itself when k is 0.
PyResult exactly_scaled(const Value& M, int k) {
  if (k == 0) return M;
  const Value factor = py::make_fraction(la_exact_power_of_two(k));
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(M).items) {
    std::vector<Value> scaled_row;
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(y, py::py_mul(x, factor));
      scaled_row.push_back(std::move(y));
    }
    rows.push_back(py::make_list(std::move(scaled_row)));
  }
  return py::make_list(std::move(rows));
}

// The two real roots of l^2 - tr l + det = 0, disc = tr^2 - 4 det >= 0, in ascending order: the root of
// larger magnitude without cancellation (q), the other from the product of the roots (det / q).
PyResult real_roots(const Value& tr, const Value& det, const Value& disc) {
  QV_TRY(disc_float, py::py_float(disc));
  QV_TRY(s, pymath::pymath_call("sqrt", disc_float));
  std::vector<Value> roots;
  if (py::py_eq(disc, Value::int64(0))) {
    QV_TRY(half, py::py_truediv(tr, Value::int64(2)));
    QV_TRY(double_root, py::py_float(half));
    roots = {double_root, double_root};
  } else {
    QV_TRY(tr_float, py::py_float(tr));
    // A zero trace gives beta = -0.0, so copysign(s, beta) = -s and q = s / 2.
    QV_TRY(beta, py::py_neg(tr_float));
    QV_TRY(signed_s, pymath::py_copysign(s, beta));
    QV_TRY(sum, py::py_add(beta, signed_s));
    QV_TRY(minus_sum, py::py_neg(sum));
    QV_TRY(q, py::py_truediv(minus_sum, Value::int64(2)));
    if (!py::py_eq(q, Value::int64(0))) {
      QV_TRY(det_float, py::py_float(det));
      QV_TRY(other, py::py_truediv(det_float, q));
      roots = {q, other};
    } else {
      QV_TRY(half_s, py::py_truediv(s, Value::int64(2)));
      QV_TRY(minus_half_s, py::py_neg(half_s));
      roots = {half_s, minus_half_s};
    }
  }
  return py::py_sorted(py::make_list(std::move(roots)), false);
}

// The order term of a claimed pair: a complex pair must be conjugate with Im l1 > 0, a real pair
// ascending; FAIL_RESIDUAL otherwise, else 0.0.
PyResult pair_order_term(const Value& l1, const Value& l2, const Value& scale) {
  QV_TRY(im1, py::py_imag(l1));
  QV_TRY(im2, py::py_imag(l2));
  QV_TRY(im1_size, py::py_abs(im1));
  QV_TRY(im2_size, py::py_abs(im2));
  QV_TRY(complex1, py::py_lt(Value::int64(0), im1_size));
  bool is_complex = complex1;
  if (!is_complex) {
    QV_TRY(complex2, py::py_lt(Value::int64(0), im2_size));
    is_complex = complex2;
  }
  if (is_complex) {
    QV_TRY(upper_first, py::py_lt(Value::int64(0), im1));
    if (!upper_first) return la_get_fail_residual();
    QV_TRY(l2_bar, py::conjugate(l2));
    QV_TRY(miss, py::py_sub(l1, l2_bar));
    QV_TRY(miss_size, py::py_abs(miss));
    QV_TRY(tolerance, py::py_mul(Value::float64(kConjugateTolerance), scale));
    QV_TRY(conjugate_pair, py::py_le(miss_size, tolerance));
    return conjugate_pair ? PyResult(Value::float64(0.0)) : la_get_fail_residual();
  }
  QV_TRY(re1, py::py_real(l1));
  QV_TRY(re2, py::py_real(l2));
  QV_TRY(descending, py::py_lt(re2, re1));
  return descending ? la_get_fail_residual() : PyResult(Value::float64(0.0));
}

}  // namespace

// ---- eigenvalues_2x2 -----------------------------------------------------------------------------

PyResult la_eigenvalues_2x2_compute(std::span<const Value> inputs) {
  QV_TRY(limit, la_get_max_dim());
  QV_TRY(read, la_read_matrix(py::py_arg(inputs, 0), py::make_str("A"), Value::boolean(true), Value::int64(2),
                              Value::none(), limit));
  QV_TRY(exact, la_make_exact_matrix(read));
  // The roots are homogeneous in A: they are found for A scaled exactly as the float eigen-solvers
  // scale it (a largest entry below 1 brought into [1, 2), one of 2^500 or more to just below 2^500),
  // so the float discriminant, trace and determinant neither overflow nor underflow, and are scaled
  // back at the end.
  QV_TRY(e, eigen_scaling::largest_exponent(read));
  QV_TRY(M, exactly_scaled(exact, -e));
  QV_TRY(trace_det, trace_and_determinant(M));
  const auto& [tr, det] = trace_det;
  QV_TRY(tr2, py::py_mul(tr, tr));
  QV_TRY(four_det, py::py_mul(Value::int64(4), det));
  QV_TRY(disc, py::py_sub(tr2, four_det));
  QV_TRY(real, py::py_le(Value::int64(0), disc));
  Value lambda1, lambda2;
  if (real) {
    QV_TRY(roots, real_roots(tr, det, disc));
    lambda1 = py::seq_record(roots).items[0];
    lambda2 = py::seq_record(roots).items[1];
  } else {
    QV_TRY(tr_float, py::py_float(tr));
    QV_TRY(half, py::py_truediv(tr_float, Value::int64(2)));
    // + 0.0 turns a negative zero real part into +0.0.
    QV_TRY(re, py::py_add(half, Value::float64(0.0)));
    QV_TRY(minus_disc, py::py_neg(disc));
    QV_TRY(minus_disc_float, py::py_float(minus_disc));
    QV_TRY(root, pymath::pymath_call("sqrt", minus_disc_float));
    QV_TRY(im, py::py_truediv(root, Value::int64(2)));
    lambda1 = Value::complex(re.float_value(), im.float_value());
    lambda2 = Value::complex(re.float_value(), -im.float_value());
  }
  // Only the root of larger modulus can leave the floats (or both, a pair): it names the refusal.
  QV_TRY(size1, eigen_access::modulus(lambda1));
  QV_TRY(size2, eigen_access::modulus(lambda2));
  QV_TRY(second_larger, py::py_lt(size1, size2));
  QV_TRY(roots, eigen_scaling::unscaled_answers(py::make_list({lambda1, lambda2}), e,
                                                second_larger ? "lambda2" : "lambda1"));
  const auto& scaled_back = py::seq_record(roots).items;
  return py::make_dict({{py::make_str("lambda1"), scaled_back[0]}, {py::make_str("lambda2"), scaled_back[1]}});
}

PyResult la_check_eigenvalue_pair(const Value& inputs, const Value& outputs) {
  QV_TRY(input, lookup(inputs, "A"));
  QV_TRY(claimed1, lookup(outputs, "lambda1"));
  QV_TRY(claimed2, lookup(outputs, "lambda2"));
  QV_TRY(z1, complex_of(claimed1));
  QV_TRY(z2, complex_of(claimed2));
  // A and the claim scaled together, so that the scale max(1, ...) below is A's own size.
  QV_TRY(e, eigen_scaling::largest_exponent(input));
  QV_TRY(A, eigen_scaling::scaled_matrix(input, -e));
  QV_TRY(l1, eigen_scaling::times_power_of_two(z1, -e));
  QV_TRY(l2, eigen_scaling::times_power_of_two(z2, -e));
  QV_TRY(trace_det, trace_and_determinant(A));
  const auto& [tr, det] = trace_det;
  QV_TRY(l1_size, py::py_abs(l1));
  QV_TRY(l2_size, py::py_abs(l2));
  QV_TRY(sizes, py::py_add(l1_size, l2_size));
  QV_TRY(norm, la_compute_frobenius_norm(A));
  QV_TRY(scale, extreme_of({Value::float64(1.0), sizes, norm}, true));
  QV_TRY(order, pair_order_term(l1, l2, scale));
  QV_TRY(sum, py::py_add(l1, l2));
  QV_TRY(sum_miss, py::py_sub(sum, tr));
  QV_TRY(sum_miss_size, py::py_abs(sum_miss));
  QV_TRY(sum_residual, py::py_truediv(sum_miss_size, scale));
  QV_TRY(product, py::py_mul(l1, l2));
  QV_TRY(product_miss, py::py_sub(product, det));
  QV_TRY(product_miss_size, py::py_abs(product_miss));
  QV_TRY(scale2, py::py_pow(scale, Value::int64(2)));
  QV_TRY(product_residual, py::py_truediv(product_miss_size, scale2));
  return extreme_of({sum_residual, product_residual, order}, true);
}

pack::NativeResult la_eigenvalues_2x2_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_eigenvalue_pair);
}

// ---- characteristic_polynomial -------------------------------------------------------------------

PyResult la_characteristic_polynomial_compute(std::span<const Value> inputs) {
  QV_TRY(limit, la_get_max_dim());
  QV_TRY(read, matrix_access::read_matrix(py::py_arg(inputs, 0), "A", true, limit));
  QV_TRY(A, la_make_exact_matrix(read));
  QV_TRY(n, length(A));
  std::vector<Value> c = {fraction_of(1)};
  const Value I = exact_identity(n);
  Value M;
  for (std::int64_t k = 1; k <= n; ++k) {
    if (k == 1) {
      M = exact_identity(n);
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
  QV_TRY(coefficients, answer_list(c, "coefficients"));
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
  QV_TRY(claimed_scaled, scaled_by_degree(claimed, e, 0));
  QV_TRY(reference_scaled, scaled_by_degree(py::make_list(std::move(r)), e, 0));
  QV_TRY(expected, la_convert_to_float(reference_scaled));
  return la_measure_residual_against(claimed_scaled, expected);
}

pack::NativeResult la_characteristic_polynomial_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_characteristic_coefficients);
}

// ---- positive_definiteness -----------------------------------------------------------------------

PyResult la_positive_definiteness_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(n, length(A));
  // Every minor is computed, also after a non-positive one: all of them are reported.
  std::vector<Value> minors;
  for (std::int64_t k = 1; k <= n; ++k) {
    std::vector<Value> block;
    for (std::int64_t i = 0; i < k; ++i) {
      QV_TRY(row, item(E, i));
      const auto& entries = py::seq_record(row).items;
      block.push_back(py::make_list(std::vector<Value>(entries.begin(), entries.begin() + k)));
    }
    QV_TRY(minor, la_compute_determinant(py::make_list(std::move(block))));
    minors.push_back(std::move(minor));
  }
  bool positive = true;
  for (const Value& d : minors) {
    QV_TRY(above_zero, py::py_lt(Value::int64(0), d));
    positive = positive && above_zero;
  }
  QV_TRY(leading, answer_list(minors, "leading_minors"));
  return py::make_dict({{py::make_str("positive_definite"), Value::boolean(positive)},
                        {py::make_str("leading_minors"), std::move(leading)}});
}

pack::NativeResult la_positive_definiteness_check(PyResult computed, const pack::InputMap& inputs) {
  // Exact and deterministic: a second run reproduces the compute's own result bit for bit.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    const Value args[] = {A};
    QV_TRY(reference, la_positive_definiteness_compute(args));
    constexpr std::string_view kKeys[] = {"positive_definite"};
    QV_TRY(definite, matrix_access::measure_against_recompute(out, reference, kKeys));
    // Minor k is homogeneous of degree k: both lists are measured as the minors of A scaled by a
    // power of two into [1/2, 1), so that a minor far below the first is judged at its own size.
    const int e = la_largest_exponent(A);
    QV_TRY(claimed_minors, lookup(out, "leading_minors"));
    QV_TRY(reference_minors, lookup(reference, "leading_minors"));
    QV_TRY(claimed_scaled, scaled_by_degree(claimed_minors, e, 1));
    QV_TRY(reference_scaled, scaled_by_degree(reference_minors, e, 1));
    QV_TRY(minors, la_measure_residual_against(claimed_scaled, reference_scaled));
    const Value residuals[] = {definite, minors};
    return la_max_residual(residuals);
  });
}

}  // namespace qv::la
