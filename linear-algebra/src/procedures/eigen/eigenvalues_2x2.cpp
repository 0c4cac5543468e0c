// The eigenvalues of a 2 x 2 matrix, decided exactly: the kind of the roots from the exact
// discriminant, the roots found for the scaled polynomial so that nothing overflows or underflows,
// and the check holding each root to its own size on the exact polynomial l^2 - tr l + det.
// Entries are made exact first, so a typed 0.1 is 1/10; only the reported numbers become Floats.
#include "procedures/eigen/eigenvalues.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "procedures/common/check.hpp"
#include "reading/eigen_access.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_reading.hpp"
#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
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
using matrix_access::lookup;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// A complex pair is claimed in order when its members are conjugate within this multiple of the scale.
constexpr double kConjugateTolerance = 1e-12;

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
  const py::Rational smaller_exact = det / larger_exact;
  // A root no float holds is refused with its size, as every eigenvalue capability refuses one.
  if (smaller_exact.to_double() == 0.0)
    return std::unexpected(
        la_refuse_out_of_range_of(compare(smaller_exact, larger_exact) < 0 ? "lambda1" : "lambda2",
                                  py::make_fraction(smaller_exact))
            .error());
  roots[1 - big] = Value::float64(smaller_exact.to_double());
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

py::Rational squared_modulus(const ComplexRational& z) { return z.re * z.re + z.im * z.im; }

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
  const auto exact1 = la_exact_complex(z1);
  const auto exact2 = la_exact_complex(z2);
  if (!exact1 || !exact2 || !*exact1 || !*exact2) return la_get_fail_residual();
  const ComplexRational* r1 = &**exact1;
  const ComplexRational* r2 = &**exact2;
  const py::Rational floor = *py::float_as_ratio(float_range::kSmallestNormal);
  const py::Rational floor2 = floor * floor;
  double worst = 0.0;
  for (const ComplexRational* r : {r1, r2}) {
    const py::Rational& x = r->re;
    const py::Rational& y = r->im;
    const py::Rational p_re = x * x - y * y - tr * x + det;
    const py::Rational p_im = (x + x - tr) * y;
    const py::Rational p2 = p_re * p_re + p_im * p_im;
    if (p2.is_zero()) continue;
    const py::Rational d_re = x + x - tr;
    const py::Rational d_im = y + y;
    const py::Rational d2 = d_re * d_re + d_im * d_im;
    const py::Rational m2 = larger_of(squared_modulus(*r), floor2);
    double term = libm::libm_sqrt(root_of(p2 / (m2 * m2)));
    if (!d2.is_zero()) term = std::min(term, root_of(p2 / (d2 * m2)));
    worst = std::max(worst, term);
  }
  const py::Rational s1 = squared_modulus(*r1), s2 = squared_modulus(*r2);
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
  const int e = la_root_scaling_exponent(exact_tr, exact_det);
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

}  // namespace qv::la
