// The eigenvalue verifications. They judge a claim without repeating the method that produced it:
// the power sums of claimed eigenvalues against the exact traces of A^k, and claimed eigenpairs by
// their eigen-equation residual, orthonormality and the QR spectrum's extreme modulus. A claim of the
// promised form but wrong values gets a large residual; one of the wrong form FAIL_RESIDUAL at once.
// Each judges A and the claim scaled together by the power of two that the computes scale A by (a
// largest entry below 1 brought into [1, 2), one of 2^500 or more to just below 2^500), so its scale
// max(1, |A|_F) is A's own size and a claim at 1e-170 fails as one at 1 does.
#include "procedures/eigen/eigen_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "procedures/common/check.hpp"
#include "reading/eigen_access.hpp"
#include "procedures/eigen/eigen_graded_check.hpp"
#include "procedures/eigen/eigenpair_forward.hpp"
#include "procedures/eigen/eigenvector_adjugate_judge.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_reading.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/float_range.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "procedures/eigen/kernels_eigenpair.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using eigen_access::at_least_one;
using eigen_access::complex_of;
using eigen_access::extreme_of;
using eigen_access::modulus;
using kernel_access::entry;
using kernel_access::length;
using matrix_access::lookup;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The distance of a claimed eigenvector's length from 1 that still counts as unit length.
constexpr double kUnitLengthTolerance = 1e-12;

// [tr(A'), tr(A'^2), ..., tr(A'^n)] of A' = A 2^-e, exact, with A the matrix as given made exact
// (la_exact_matrix_entries). A is c B for an integer matrix B of coprime entries and c = g / L (L
// the common denominator, g the content of L A), so that the powers are formed in integers with no
// gcd and no entry carries the common factor of a matrix typed at 1e300 or 1e-300:
// tr(A'^k) = tr(B^k) c^k 2^-ek.
PyResultOf<std::vector<Value>> exact_power_traces(const Value& input, std::int64_t n, int e) {
  QV_TRY(A, la_exact_matrix_entries(input));
  const auto size = static_cast<std::size_t>(n);
  for (const auto& row : A)
    if (row.size() != size) return std::unexpected(py::value_error("A must be square"));
  using IntegerMatrix = std::vector<std::vector<py::Mpz>>;
  const auto [B, L, g] = la_primitive_integer_matrix(A);
  std::vector<Value> traces;
  IntegerMatrix power = B;
  py::Mpz trace, content(1), denominator(1), sum;
  for (std::int64_t k = 1; k <= n; ++k) {
    mpz_set_ui(trace.get(), 0);
    for (std::size_t i = 0; i < size; ++i) mpz_add(trace.get(), trace.get(), power[i][i].get());
    mpz_mul(content.get(), content.get(), g.get());
    mpz_mul(denominator.get(), denominator.get(), L.get());
    mpz_mul(trace.get(), trace.get(), content.get());
    const py::Rational exact = py::Rational::from_parts(trace.get(), denominator.get()) * la_exact_power_of_two(-e * k);
    traces.push_back(py::make_fraction(exact));
    if (k == n) break;
    IntegerMatrix next(size, std::vector<py::Mpz>(size));
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t j = 0; j < size; ++j) {
        mpz_set_ui(sum.get(), 0);
        for (std::size_t l = 0; l < size; ++l) mpz_addmul(sum.get(), power[i][l].get(), B[l][j].get());
        mpz_swap(next[i][j].get(), sum.get());
      }
    power = std::move(next);
  }
  return traces;
}

// The power sums compared as the identity states them: |S_k - tr(A^k)| / s^k with S_k summed in
// complex floats and the trace rounded once. Fails with Overflow when a trace is beyond the floats.
PyResult unscaled_power_sum_deviation(const std::vector<Value>& values, const std::vector<Value>& traces,
                                      const Value& scale) {
  std::vector<Value> deviations;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const Value k = Value::int64(static_cast<std::int64_t>(i + 1));
    QV_TRY(trace, py::py_float(traces[i]));
    Value power_sum = Value::int64(0);
    for (const Value& lambda : values) {
      QV_TRY(z, complex_of(lambda));
      QV_TRY(power, py::py_pow(z, k));
      QV_TRY(sum, py::py_add(power_sum, power));
      power_sum = std::move(sum);
    }
    QV_TRY(miss, py::py_sub(power_sum, trace));
    QV_TRY(miss_size, py::py_abs(miss));
    QV_TRY(scale_k, py::py_pow(scale, k));
    QV_TRY(deviation, py::py_truediv(miss_size, scale_k));
    deviations.push_back(std::move(deviation));
  }
  // n = 0 leaves no deviation, and max() of nothing is the runtime's Value error.
  const Value all[] = {py::make_list(std::move(deviations))};
  return py::py_min_max(all, true);
}

// sqrt(S) for an exact S >= 0 of any size, as a Float: S is brought into the float range by an exact
// power of 4 and the root scaled back by the matching power of 2. Beyond the floats it is the
// largest float, which still scales every claim that A's entries allow.
double root_of_large_exact(const py::Rational& S) {
  const py::Mpz num = S.numerator(), den = S.denominator();
  const std::int64_t excess = la_rough_binary_exponent(S) - float_range::kEdgeBand;
  if (excess <= 0) return libm::libm_sqrt(S.to_double());
  const std::int64_t half = (excess + 1) / 2;  // S / 4^half is below 2^(kEdgeBand + 1)
  py::Mpz shifted;
  mpz_mul_2exp(shifted.get(), den.get(), static_cast<mp_bitcnt_t>(2 * half));
  const double root = libm::libm_sqrt(py::ratio_to_double(num.get(), shifted.get()));
  const double scaled = half > 1023 ? HUGE_VAL : la_times_power_of_two(root, static_cast<int>(half));
  return std::isfinite(scaled) ? scaled : std::numeric_limits<double>::max();
}

// The same deviations with every quantity divided by s^k before it is formed: sum (lambda/s)^k in
// complex floats against tr(A^k) / s^k exactly, rounded once. For large entries the unscaled powers,
// traces and s^k overflow and a correct claim would be withheld; here nothing exceeds the size of
// the claim relative to A. s is the Frobenius norm of A computed from its exact squares.
PyResult scaled_power_sum_deviation(const Value& E, const std::vector<Value>& values,
                                    const std::vector<Value>& traces) {
  std::vector<Value> squares;
  for (const Value& row : py::seq_record(E).items)
    for (const Value& e : py::seq_record(row).items) {
      QV_TRY(square, py::py_mul(e, e));
      squares.push_back(std::move(square));
    }
  QV_TRY(frobenius_squared, py::py_sum(py::make_list(std::move(squares)), py::make_fraction(py::Rational(0))));
  QV_TRY(scale, at_least_one(Value::float64(root_of_large_exact(py::fraction_value(frobenius_squared)))));
  QV_TRY(exact_ratio, py::float_as_ratio(scale.float_value()));
  const Value exact_scale = py::make_fraction(std::move(exact_ratio));
  std::vector<Value> scaled;
  for (const Value& lambda : values) {
    QV_TRY(z, complex_of(lambda));
    QV_TRY(u, py::py_truediv(z, scale));
    scaled.push_back(std::move(u));
  }
  std::vector<Value> deviations;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const Value k = Value::int64(static_cast<std::int64_t>(i + 1));
    Value power_sum = Value::int64(0);
    for (const Value& u : scaled) {
      QV_TRY(power, py::py_pow(u, k));
      QV_TRY(sum, py::py_add(power_sum, power));
      power_sum = std::move(sum);
    }
    QV_TRY(scale_k, py::py_pow(exact_scale, k));
    QV_TRY(relative_trace, py::py_truediv(traces[i], scale_k));
    QV_TRY(trace, py::py_float(relative_trace));
    QV_TRY(miss, py::py_sub(power_sum, trace));
    QV_TRY(deviation, py::py_abs(miss));
    deviations.push_back(std::move(deviation));
  }
  const Value all[] = {py::make_list(std::move(deviations))};
  return py::py_min_max(all, true);
}

PyResult fail_residual() { return la_get_fail_residual(); }

// The eigenpair references' guard: an eigenvector of n entries, in the sign convention, of unit length.
PyResultOf<bool> is_unit_eigenvector(const Value& v, std::int64_t n) {
  QV_TRY(count, length(v));
  if (count != n) return false;
  QV_TRY(fixed, la_has_fixed_sign(v, Value::float64(kSignTolerance)));
  if (!py::py_truthy(fixed)) return false;
  QV_TRY(size, la_compute_vector_norm(v));
  QV_TRY(miss, py::py_sub(size, Value::int64(1)));
  QV_TRY(miss_size, py::py_abs(miss));
  QV_TRY(too_far, py::py_lt(Value::float64(kUnitLengthTolerance), miss_size));
  return !too_far;
}

// The claimed eigenvalue held to its own size, exactly on the characteristic polynomial: its
// relative Newton step (is it an eigenvalue, to its digits), and FAIL_RESIDUAL unless no root lies
// beyond it (is_max) or below it by more than kExtremeTolerance relatively (is it the extreme one).
// NaN for a claim that is no eigenvalue at all.
PyResultOf<double> own_size_eigenvalue_error(const Value& A, const Value& lambda, bool is_max) {
  QV_TRY(c, la_exact_characteristic_polynomial(A));
  QV_TRY(l, py::py_as_f64(lambda));
  if (!std::isfinite(l)) return std::numeric_limits<double>::quiet_NaN();
  // 0 is the smallest modulus wherever it is a root, and the largest only where every root is 0.
  if (l == 0.0) {
    bool extreme = c[0].is_zero();
    for (std::size_t k = 0; is_max && k + 1 < c.size(); ++k) extreme = extreme && c[k].is_zero();
    return extreme ? 0.0 : std::numeric_limits<double>::quiet_NaN();
  }
  QV_TRY(exact_l, py::float_as_ratio(l));
  const double step = la_relative_newton_step(c, exact_l);
  if (step < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (!la_is_extreme_root(c, l, is_max, kExtremeTolerance, true)) return std::numeric_limits<double>::quiet_NaN();
  // A subnormal claim holds its value only to its spacing: the step less the slack of its rounding.
  if (std::fabs(l) < float_range::kSmallestNormal)
    return std::max(0.0, step * std::fabs(l) - kSubnormalEigenvalueSlack) / std::fabs(l);
  return step;
}

// The power and inverse iteration reference; `is_max` chooses the modulus the claim is held to.
PyResult check_extreme_eigenpair(const Value& inputs, const Value& outputs, bool is_max) {
  QV_TRY(input, lookup(inputs, "A"));
  QV_TRY(claimed, lookup(outputs, "eigenvalue"));
  QV_TRY(v, lookup(outputs, "eigenvector"));
  QV_TRY(e, eigen_scaling::largest_exponent(input));
  QV_TRY(A, eigen_scaling::as_read_scaled_matrix(input, -e));
  QV_TRY(lambda, eigen_scaling::times_power_of_two(claimed, -e));
  QV_TRY(n, length(A));
  QV_TRY(well_formed, is_unit_eigenvector(v, n));
  if (!well_formed) return fail_residual();
  QV_TRY(norm, la_compute_frobenius_norm(A));
  QV_TRY(scale, at_least_one(norm));
  QV_TRY(pair_residual, la_measure_eigenpair_residual(A, lambda, v));
  QV_TRY(res_vec, py::py_truediv(pair_residual, scale));
  // The QR's extreme modulus; where the QR does not converge (a companion matrix with a Jordan
  // block at 0) the eigenvalue is judged by the exact measures below alone, which hold it to its
  // own digits and to being the extreme root.
  PyResult spectrum = la_compute_eigenvalues_qr(A);
  if (!spectrum && spectrum.error().kind != py::PyErrorKind::Value) return spectrum;
  Value res_val = Value::float64(0.0);
  if (spectrum) {
    std::vector<Value> moduli;
    for (const Value& z : py::seq_record(*spectrum).items) {
      QV_TRY(size, modulus(z));
      moduli.push_back(std::move(size));
    }
    const Value all[] = {py::make_list(std::move(moduli))};
    QV_TRY(target, py::py_min_max(all, is_max));
    QV_TRY(lambda_size, py::py_abs(lambda));
    QV_TRY(miss, py::py_sub(lambda_size, target));
    QV_TRY(miss_size, py::py_abs(miss));
    QV_TRY(relative_miss, py::py_truediv(miss_size, scale));
    res_val = std::move(relative_miss);
  }
  QV_TRY(largest, extreme_of({res_vec, res_val}, true));
  QV_TRY(residual, py::py_float(largest));
  if (!py::py_eq(residual, residual)) return fail_residual();
  // Judged on A and the claim as given: the measures are exact and relative to the pair itself.
  QV_TRY(componentwise, la_measure_componentwise_eigenpair_error(input, claimed, v, FloatReading::kShortestDecimal));
  QV_TRY(own_size, own_size_eigenvalue_error(input, claimed, is_max));
  if (std::isnan(componentwise) || std::isnan(own_size)) return fail_residual();
  // Where the residual leaves an entry free, the vector is held entry by entry to the eigenvector
  // that the check finds itself from A as read and the claimed eigenvalue, by no road the compute
  // takes; the eigenvalue is held to its own digits by own_size above.
  QV_TRY(claimed_lambda, py::py_as_f64(claimed));
  QV_TRY(claimed_vector, py::py_iter_collect(v));
  std::vector<double> entries;
  for (const Value& x : claimed_vector) {
    QV_TRY(d, py::py_as_f64(x));
    entries.push_back(d);
  }
  double forward = 0.0;
  if (std::isfinite(claimed_lambda) && claimed_lambda != 0.0 &&
      la_eigenpair_needs_exact_judge(input, claimed_lambda, entries)) {
    QV_TRY(deviation, la_eigenvector_adjugate_deviation(input, claimed_lambda, entries));
    forward = deviation;
  }
  if (std::isnan(forward)) return fail_residual();
  const double worst = std::max({componentwise, own_size, forward});
  // The QR spectrum of a matrix far from normal can miss its small eigenvalues by far more than a
  // rounding of |A| (a pair 1e-141 off beside entries 1e150 that couple through 1e-300): where it
  // does not confirm the eigenvalue, the exact measures, which hold it to its own digits and to
  // being the extreme root, judge it, and the vector is still held to |A|.
  if (!la_residual_passes(res_val) && la_residual_passes(Value::float64(worst))) {
    QV_TRY(vector_residual, py::py_float(res_vec));
    return Value::float64(std::max(worst, vector_residual.float_value()));
  }
  if (worst > residual.float_value()) return Value::float64(worst);
  return residual;
}

}  // namespace

PyResult la_check_eigenvalue_power_sums(const Value& input, const Value& claimed_input) {
  QV_TRY(n, length(input));
  QV_TRY(count, length(claimed_input));
  if (count != n) return fail_residual();
  QV_TRY(e, eigen_scaling::largest_exponent(input));
  QV_TRY(A, eigen_scaling::as_read_scaled_matrix(input, -e));
  QV_TRY(claimed, eigen_scaling::scaled_list(claimed_input, -e));
  QV_TRY(E, la_make_exact_matrix(A));
  QV_TRY(traces, exact_power_traces(input, n, e));
  QV_TRY(norm, la_compute_frobenius_norm(A));
  QV_TRY(scale, at_least_one(norm));
  QV_TRY(values, py::py_iter_collect(claimed));
  // Within the float range the comparison is made as stated; only when it overflows (an infinite
  // scale, a trace beyond the floats, or a deviation that is no longer finite) is it made again
  // scaled, so every answer within the range is verified with the residual the identity states.
  PyResult unscaled = unscaled_power_sum_deviation(values, traces, scale);
  if (unscaled) {
    QV_TRY(residual, py::py_as_f64(*unscaled));
    if (std::isfinite(residual)) return unscaled;
  } else if (unscaled.error().kind != py::PyErrorKind::Overflow) {
    return unscaled;
  }
  return scaled_power_sum_deviation(E, values, traces);
}

PyResult la_check_orthonormal_eigenpairs(const Value& inputs, const Value& outputs) {
  QV_TRY(input, lookup(inputs, "A"));
  QV_TRY(claimed, lookup(outputs, "eigenvalues"));
  QV_TRY(V, lookup(outputs, "eigenvectors"));
  QV_TRY(n, length(input));
  QV_TRY(count, length(claimed));
  if (count != n) return fail_residual();
  QV_TRY(e, eigen_scaling::largest_exponent(input));
  QV_TRY(A, eigen_scaling::as_read_scaled_matrix(input, -e));
  QV_TRY(lambdas, eigen_scaling::scaled_list(claimed, -e));
  QV_TRY(shape, la_get_shape(V));
  if (!py::py_eq(shape, py::make_tuple({Value::int64(n), Value::int64(n)}))) return fail_residual();
  QV_TRY(ascending, py::py_sorted(lambdas, false));
  QV_TRY(claimed_list, py::py_iter_collect(lambdas));
  if (!py::py_eq(ascending, py::make_list(std::move(claimed_list)))) return fail_residual();
  // Every row is tested before the verdict, so an error in a later row is returned even after an
  // earlier row has failed.
  QV_TRY(rows, py::py_iter_collect(V));
  bool every_row_fixed = true;
  for (const Value& row : rows) {
    QV_TRY(fixed, la_has_fixed_sign(row, Value::float64(kSignTolerance)));
    every_row_fixed = every_row_fixed && py::py_truthy(fixed);
  }
  if (!every_row_fixed) return fail_residual();
  QV_TRY(norm, la_compute_frobenius_norm(A));
  QV_TRY(scale, at_least_one(norm));
  QV_TRY(pairs, py::py_zip(std::vector<Value>{lambdas, V}));
  std::vector<Value> pair_residuals;
  for (const Value& pair : py::seq_record(pairs).items) {
    const auto& lv = py::tuple_items(pair);
    QV_TRY(residual, la_measure_eigenpair_residual(A, lv[0], lv[1]));
    pair_residuals.push_back(std::move(residual));
  }
  const Value all_pairs[] = {py::make_list(std::move(pair_residuals))};
  QV_TRY(worst_pair, py::py_min_max(all_pairs, true));
  QV_TRY(res_pairs, py::py_truediv(worst_pair, scale));
  QV_TRY(Vt, la_transpose_matrix(V));
  QV_TRY(G, la_multiply_matrices_float(V, Vt));
  QV_TRY(I, la_make_identity(Value::int64(n)));
  std::vector<Value> gaps;
  QV_TRY(row_pairs, py::py_zip(std::vector<Value>{G, I}));
  for (const Value& row_pair : py::seq_record(row_pairs).items) {
    const auto& gi = py::tuple_items(row_pair);
    QV_TRY(entry_pairs, py::py_zip(std::vector<Value>{gi[0], gi[1]}));
    for (const Value& entry_pair : py::seq_record(entry_pairs).items) {
      const auto& ge = py::tuple_items(entry_pair);
      QV_TRY(d, py::py_sub(ge[0], ge[1]));
      QV_TRY(gap, py::py_abs(d));
      gaps.push_back(std::move(gap));
    }
  }
  const Value all_gaps[] = {py::make_list(std::move(gaps))};
  QV_TRY(res_orth, py::py_min_max(all_gaps, true));
  QV_TRY(res_pow, la_check_eigenvalue_power_sums(A, lambdas));
  // A graded A's small eigenvalues, each against itself (0.0 for every other matrix).
  // Judged on A and the claim as given: scaling a graded A may push its small entries to 0.
  QV_TRY(res_graded, la_check_graded_eigenvalues(input, claimed));
  return extreme_of({res_pairs, res_orth, res_pow, res_graded}, true);
}

PyResult la_check_dominant_eigenpair(const Value& inputs, const Value& outputs) {
  return check_extreme_eigenpair(inputs, outputs, true);
}

PyResult la_check_smallest_eigenpair(const Value& inputs, const Value& outputs) {
  return check_extreme_eigenpair(inputs, outputs, false);
}

PyResult la_check_symmetric_eigenvalue_claims(const Value& A, const Value& claimed) {
  QV_TRY(holds, la_symmetric_eigenvalue_claims_hold(A, claimed));
  return holds ? Value::float64(0.0) : la_get_fail_residual();
}

}  // namespace qv::la
