// The eigenvalue capabilities that decide exactly: the eigenvalues of a 2 x 2 matrix (the kind of
// the roots from the exact discriminant), the characteristic polynomial (Faddeev-LeVerrier, checked
// by Newton's identities) and positive definiteness (Sylvester's criterion on exact leading minors).
// Entries are made exact first, so a typed 0.1 is 1/10; only the reported numbers become Floats, and
// an exact number beyond the float range is refused rather than shown rounded to 0.0 or infinity.
#include "procedures/eigenvalues.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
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

// A b with 2^(b-1) <= |x| < 2^(b+1) for an exact x other than 0: near enough to choose a scaling.
int rough_exponent(const py::Rational& x) {
  return static_cast<int>(x.numerator().bit_length()) - static_cast<int>(x.denominator().bit_length());
}

// The k by which the roots of l^2 - tr l + det are scaled (l 2^-k): the float methods' scaling of
// R = max(|tr|, sqrt|det|), the size of the larger root (which lies within [R/2, 2R]). The roots'
// size, not the entries', decides: a triangular matrix with entries of 1 and 1e-200 on its diagonal
// has roots of 1e-200, whose determinant 2e-400 no float holds unscaled.
int root_scaling_exponent(const py::Rational& tr, const py::Rational& det) {
  if (tr.is_zero() && det.is_zero()) return 0;
  int b = tr.is_zero() ? std::numeric_limits<int>::min() : rough_exponent(tr);
  // floor(b_det / 2), also for a negative b_det.
  if (!det.is_zero()) b = std::max(b, rough_exponent(det) >> 1);
  return eigen_scaling::scaling_exponent(b);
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

// The smaller root of a real pair and the real part of a complex one, where their float form on the
// scaled polynomial left the normal floats (a determinant or trace far below the roots' size), taken
// from the exact trace and determinant instead: the smaller root as det / (the larger root), the real
// part as tr / 2, each rounded once. Elsewhere the float forms are these same numbers bit for bit and
// are kept. `roots` are the roots scaled back by 2^e, in their order.
PyResultOf<std::vector<Value>> with_small_parts_exact(std::vector<Value> roots, const py::Rational& tr,
                                                      const py::Rational& det, int e, bool real) {
  const auto below_normal = [](double x) { return std::fabs(x) < float_range::kSmallestNormal; };
  if (!real) {
    const double re = (tr / py::Rational(2)).to_double() + 0.0;
    if (tr.is_zero() || !below_normal(la_times_power_of_two(re, -e))) return roots;
    for (Value& z : roots) z = Value::complex(re, z.im());
    return roots;
  }
  if (det.is_zero()) return roots;
  const std::size_t big = std::fabs(roots[1].float_value()) >= std::fabs(roots[0].float_value()) ? 1 : 0;
  const double larger = roots[big].float_value();
  const double smaller = roots[1 - big].float_value();
  if (larger == 0.0 || !std::isfinite(larger)) return roots;
  const double scaled_det = (det * la_exact_power_of_two(-2 * e)).to_double();
  if (!below_normal(scaled_det) && !below_normal(la_times_power_of_two(smaller, -e))) return roots;
  QV_TRY(larger_exact, py::float_as_ratio(larger));
  roots[1 - big] = Value::float64((det / larger_exact).to_double());
  if (roots[1].float_value() < roots[0].float_value()) std::swap(roots[0], roots[1]);
  return roots;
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

// A claimed root x + iy, exactly.
struct ExactRoot {
  py::Rational re, im;
  py::Rational size2() const { return re * re + im * im; }
};

PyResultOf<ExactRoot> exact_root(const Value& z) {
  QV_TRY(re, py::float_as_ratio(z.re()));
  QV_TRY(im, py::float_as_ratio(z.im()));
  return ExactRoot{std::move(re), std::move(im)};
}

py::Rational larger_of(const py::Rational& a, const py::Rational& b) { return compare(a, b) < 0 ? b : a; }

// sqrt(q) for an exact q >= 0, as a float (infinite beyond the floats).
double root_of(const py::Rational& q) { return libm::libm_sqrt(q.to_double()); }

// The claims judged each against its own size, exactly on the polynomial l^2 - tr l + det of A made
// exact, so that a root far below the largest (1 beside 1e40, or 1e-200 beside entries of 1) is held
// to its own digits: for each claim l the smaller of its Newton step |p(l) / p'(l)| and sqrt|p(l)|,
// both bounds (within a factor 2) of its distance to the nearest root, over max(|l|, 2^-1022); the
// sum and the product of the claims against tr and det over the claims' own sizes, so that no root
// is claimed twice in place of the other. The floor 2^-1022 is the spacing no float answer beats.
PyResult own_size_residual(const Value& input, const Value& z1, const Value& z2) {
  QV_TRY(exact, la_make_exact_matrix(input));
  QV_TRY(trace_det, trace_and_determinant(exact));
  const py::Rational& tr = py::fraction_value(trace_det.first);
  const py::Rational& det = py::fraction_value(trace_det.second);
  PyResultOf<ExactRoot> r1 = exact_root(z1);
  PyResultOf<ExactRoot> r2 = exact_root(z2);
  if (!r1 || !r2) return la_get_fail_residual();
  const py::Rational floor = *py::float_as_ratio(float_range::kSmallestNormal);
  const py::Rational floor2 = floor * floor;
  double worst = 0.0;
  for (const ExactRoot* r : {&*r1, &*r2}) {
    const py::Rational& x = r->re;
    const py::Rational& y = r->im;
    const py::Rational p_re = x * x - y * y - tr * x + det;
    const py::Rational p_im = (x + x - tr) * y;
    const py::Rational p2 = p_re * p_re + p_im * p_im;
    if (p2.is_zero()) continue;
    const py::Rational d_re = x + x - tr;
    const py::Rational d_im = y + y;
    const py::Rational d2 = d_re * d_re + d_im * d_im;
    const py::Rational m2 = larger_of(r->size2(), floor2);
    double term = libm::libm_sqrt(root_of(p2 / (m2 * m2)));
    if (!d2.is_zero()) term = std::min(term, root_of(p2 / (d2 * m2)));
    worst = std::max(worst, term);
  }
  const py::Rational s1 = r1->size2(), s2 = r2->size2();
  const py::Rational larger2 = larger_of(s1, s2);
  const py::Rational sum_re = r1->re + r2->re - tr;
  const py::Rational sum_im = r1->im + r2->im;
  const py::Rational sum_miss2 = sum_re * sum_re + sum_im * sum_im;
  if (!sum_miss2.is_zero()) worst = std::max(worst, root_of(sum_miss2 / larger_of(larger2, floor2)));
  const py::Rational product_re = r1->re * r2->re - r1->im * r2->im - det;
  const py::Rational product_im = r1->re * r2->im + r1->im * r2->re;
  const py::Rational product_miss2 = product_re * product_re + product_im * product_im;
  if (!product_miss2.is_zero()) {
    const py::Rational size2 = larger_of(s1 * s2, floor2 * larger2);
    if (size2.is_zero()) return la_get_fail_residual();
    worst = std::max(worst, root_of(product_miss2 / size2));
  }
  return Value::float64(worst);
}

}  // namespace

// ---- eigenvalues_2x2 -----------------------------------------------------------------------------

PyResult la_eigenvalues_2x2_compute(std::span<const Value> inputs) {
  QV_TRY(limit, la_get_max_dim());
  QV_TRY(read, la_read_matrix(py::py_arg(inputs, 0), py::make_str("A"), Value::boolean(true), Value::int64(2),
                              Value::none(), limit));
  QV_TRY(exact, la_make_exact_matrix(read));
  QV_TRY(exact_trace_det, trace_and_determinant(exact));
  const py::Rational& exact_tr = py::fraction_value(exact_trace_det.first);
  const py::Rational& exact_det = py::fraction_value(exact_trace_det.second);
  // The roots are homogeneous in A: they are found for the polynomial of A 2^-e, tr 2^-e and
  // det 2^-2e exactly, with e chosen for the roots' size, so that the float discriminant, trace
  // and determinant neither overflow nor underflow, and are scaled back at the end. Where nothing
  // leaves the normal floats this is the unscaled computation bit for bit.
  const int e = root_scaling_exponent(exact_tr, exact_det);
  const Value tr = py::make_fraction(exact_tr * la_exact_power_of_two(-e));
  const Value det = py::make_fraction(exact_det * la_exact_power_of_two(-2 * e));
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
  std::vector<Value> scaled_back = py::seq_record(roots).items;
  QV_TRY(mended, with_small_parts_exact(std::move(scaled_back), exact_tr, exact_det, e, real));
  return py::make_dict({{py::make_str("lambda1"), mended[0]}, {py::make_str("lambda2"), mended[1]}});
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
  QV_TRY(own_size, own_size_residual(input, z1, z2));
  return extreme_of({sum_residual, product_residual, order, own_size}, true);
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
