// The extreme eigenpair iteration and the eigenvector sign convention. The iteration is guarded on
// both sides: the QR spectrum decides beforehand whether one real eigenvalue is strictly extreme, and
// a polished pair is accepted only when it agrees with that spectrum and has a tiny residual. Every
// iterate is sign-fixed, so the iterates of a negative extreme eigenvalue do not alternate and the
// step test ends their iteration as it does for a positive one.
#include "procedures/kernels_eigenpair.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "procedures/eigen_access.hpp"
#include "procedures/eigen_scaling.hpp"
#include "procedures/float_range.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_eigen_qr.hpp"
#include "procedures/kernels_float.hpp"
#include "procedures/kernels_lu_solver.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using eigen_access::at_least_one;
using eigen_access::complex_of;
using eigen_access::modulus;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// Extreme and next modulus this close (relative to max(1, |A|_F)) or closer: no single extreme.
constexpr double kGapTolerance = 1e-6;
// One start vector's iteration ends when an iterate moves less than this (absolute, unit vectors).
constexpr double kStepTolerance = 1e-10;
constexpr int kIterationCap = 20000;
// Shifted inverse iteration converges in one or two steps from a good shift; four leave no doubt.
constexpr int kPolishingSteps = 4;
// Acceptance, relative to max(1, |A|_F): the polished eigenvalue against the QR one, and |A v - mu v|.
constexpr double kEigenvalueTolerance = 1e-8;
constexpr double kResidualTolerance = 1e-12;

// abs(complex(z)): the key of the extreme eigenvalue.
Value magnitude_key() {
  return py::make_function([](std::span<const Value> args) { return modulus(py::py_arg(args, 0)); });
}

// [x[i] - y[i] for i in range(n)] or [a - mu * b for a, b in zip(x, y)].
PyResult difference_list(const Value& x, const Value& y, const Value* factor) {
  const auto& xs = py::seq_record(x).items;
  const auto& ys = py::seq_record(y).items;
  std::vector<Value> differences;
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    Value subtrahend = ys[i];
    if (factor != nullptr) {
      QV_TRY(scaled, py::py_mul(*factor, ys[i]));
      subtrahend = std::move(scaled);
    }
    QV_TRY(d, py::py_sub(xs[i], subtrahend));
    differences.push_back(std::move(d));
  }
  return py::make_list(std::move(differences));
}

// x . A x / (x . x).
PyResult rayleigh_quotient(const Value& A, const Value& x) {
  QV_TRY(Ax, la_multiply_matrix_vector(A, x));
  QV_TRY(numerator, la_dot_product(x, Ax));
  QV_TRY(denominator, la_dot_product(x, x));
  return py::py_truediv(numerator, denominator);
}

// The three start vectors: 1 + i / (2n), increasing; (-1)^i (i + 1), alternating; the first unit vector.
PyResultOf<std::vector<Value>> start_vectors(std::int64_t n) {
  std::vector<Value> rising, alternating, unit;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(denominator, py::py_mul(Value::float64(2.0), Value::int64(n)));
    QV_TRY(fraction, py::py_truediv(Value::int64(i), denominator));
    QV_TRY(s1, py::py_add(Value::float64(1.0), fraction));
    rising.push_back(std::move(s1));
    QV_TRY(sign, py::py_pow(Value::float64(-1.0), Value::int64(i)));
    QV_TRY(size, py::py_add(Value::int64(i), Value::int64(1)));
    QV_TRY(s2, py::py_mul(sign, size));
    alternating.push_back(std::move(s2));
    unit.push_back(Value::float64(i == 0 ? 1.0 : 0.0));
  }
  return std::vector<Value>{py::make_list(std::move(rising)), py::make_list(std::move(alternating)),
                            py::make_list(std::move(unit))};
}

// The refusal of a spectrum without one real, strictly extreme eigenvalue.
PyResult no_single_extreme(bool is_max) {
  return std::unexpected(py::value_error(std::string("there is no single real eigenvalue of ") +
                                         (is_max ? "largest" : "smallest") +
                                         " magnitude, so the iteration does not converge"));
}

// The extreme modulus and the next one in the ascending list of moduli: top and next.
PyResultOf<bool> is_separated(const Value& moduli, bool is_max, const Value& scale) {
  const auto& m = py::seq_record(moduli).items;
  const Value& top = is_max ? m[m.size() - 1] : m[0];
  const Value& next = is_max ? m[m.size() - 2] : m[1];
  QV_TRY(gap, py::py_sub(top, next));
  QV_TRY(gap_size, py::py_abs(gap));
  QV_TRY(tolerance, py::py_mul(Value::float64(kGapTolerance), scale));
  QV_TRY(too_close, py::py_le(gap_size, tolerance));
  return !too_close;
}

// x <- normalize(op(x)) until an iterate moves less than the step tolerance or the cap is reached.
PyResult iterate_from(const Value& op, const Value& start) {
  QV_TRY(x, la_normalize_vector(start));
  for (int step = 0; step < kIterationCap; ++step) {
    const Value argument[] = {x};
    QV_TRY(image, py::py_call(op, argument));
    QV_TRY(y, la_normalize_vector(image));
    QV_TRY(moved, difference_list(x, y, nullptr));
    QV_TRY(distance, la_compute_vector_norm(moved));
    x = std::move(y);
    QV_TRY(settled, py::py_lt(distance, Value::float64(kStepTolerance)));
    if (settled) break;
  }
  return x;
}

// |v| for the iterates: a nearly singular solve returns entries whose squares leave the floats (1e160
// and beyond, or below 1e-160), where the plain norm is infinite or 0. Beyond 2^450 either way the
// norm is formed on v scaled by a power of two (as the eigen capabilities scale a matrix) and scaled
// back, which gives the plain norm's bits wherever the plain form is exact; in between the plain
// norm is used as it is.
PyResult length_without_overflow(const Value& v) {
  QV_TRY(entries, py::py_iter_collect(v));
  double largest = 0.0;
  for (const Value& x : entries)
    if (x.is(py::ValueKind::Float) && std::isfinite(x.float_value()))
      largest = std::max(largest, std::fabs(x.float_value()));
  constexpr double kSafeLow = float_range::power(-float_range::kIterateNormBand);
  constexpr double kSafeHigh = float_range::power(float_range::kIterateNormBand);
  if (largest == 0.0 || (largest >= kSafeLow && largest <= kSafeHigh)) return la_compute_vector_norm(v);
  QV_TRY(e, eigen_scaling::largest_exponent(py::make_list({py::make_list(entries)})));
  QV_TRY(scaled, eigen_scaling::scaled_list(py::make_list(std::move(entries)), -e));
  QV_TRY(size, la_compute_vector_norm(scaled));
  return eigen_scaling::times_power_of_two(size, e);
}

PyResult eigenpair_dict(Value eigenvalue, Value eigenvector) {
  return py::make_dict({{py::make_str("eigenvalue"), std::move(eigenvalue)},
                        {py::make_str("eigenvector"), std::move(eigenvector)}});
}

}  // namespace

PyResult la_measure_eigenpair_residual(const Value& A, const Value& lambda, const Value& v) {
  QV_TRY(Av, la_multiply_matrix_vector(A, v));
  QV_TRY(r, difference_list(Av, v, &lambda));
  return la_compute_vector_norm(r);
}

PyResult la_fix_vector_sign(const Value& v, const Value& tol) {
  if (!py::py_truthy(v)) return v;
  QV_TRY(entries, py::py_iter_collect(v));
  std::vector<Value> magnitudes;
  for (const Value& x : entries) {
    QV_TRY(size, modulus(x));
    magnitudes.push_back(std::move(size));
  }
  const Value all[] = {py::make_list(std::move(magnitudes))};
  QV_TRY(m, py::py_min_max(all, true));
  for (const Value& x : entries) {
    QV_TRY(floor, at_least_one(m));
    QV_TRY(slack, py::py_mul(tol, floor));
    QV_TRY(threshold, py::py_sub(m, slack));
    QV_TRY(size, modulus(x));
    QV_TRY(decides, py::py_le(threshold, size));
    if (!decides) continue;
    QV_TRY(z, complex_of(x));
    QV_TRY(re, py::py_real(z));
    QV_TRY(negative, py::py_lt(re, Value::int64(0)));
    if (!negative) return py::make_list(std::move(entries));
    std::vector<Value> negated;
    for (const Value& y : entries) {
      QV_TRY(minus_y, py::py_neg(y));
      negated.push_back(std::move(minus_y));
    }
    return py::make_list(std::move(negated));
  }
  // Only NaN magnitudes meet no threshold.
  return py::make_list(std::move(entries));
}

PyResult la_has_fixed_sign(const Value& v, const Value& tol) {
  QV_TRY(fixed, la_fix_vector_sign(v, tol));
  QV_TRY(entries, py::py_iter_collect(v));
  return Value::boolean(py::py_eq(fixed, py::make_list(std::move(entries))));
}

PyResult la_normalize_vector(const Value& v) {
  QV_TRY(size, length_without_overflow(v));
  QV_TRY(entries, py::py_iter_collect(v));
  std::vector<Value> unit;
  for (const Value& x : entries) {
    QV_TRY(scaled, py::py_truediv(x, size));
    unit.push_back(std::move(scaled));
  }
  return la_fix_vector_sign(py::make_list(std::move(unit)), Value::float64(kSignTolerance));
}

PyResult la_polish_eigenpair(const Value& A, const Value& shift, const Value& x, int steps) {
  QV_TRY(n, length(A));
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(a, entry(A, i, j));
      // Off the diagonal a - 0.0, so that every entry of B is a Float.
      QV_TRY(b, py::py_sub(a, i == j ? shift : Value::float64(0.0)));
      row.push_back(std::move(b));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  // B is singular or nearly so; the solver does not refuse it, and each normalisation scales the
  // long solution back.
  QV_TRY(solve, la_make_lu_solver(py::make_list(std::move(rows))));
  Value current = x;
  for (int step = 0; step < steps; ++step) {
    const Value argument[] = {current};
    QV_TRY(solution, py::py_call(solve, argument));
    QV_TRY(unit, la_normalize_vector(solution));
    current = std::move(unit);
  }
  QV_TRY(Ax, la_multiply_matrix_vector(A, current));
  QV_TRY(mu, la_dot_product(current, Ax));
  return py::make_tuple({std::move(mu), std::move(current)});
}

PyResult la_iterate_extreme_eigenpair(const Value& A, const Value& op, std::string_view mode) {
  const bool is_max = mode == "max";
  QV_TRY(n, length(A));
  QV_TRY(spectrum, la_compute_eigenvalues_qr(A));
  std::vector<Value> sizes;
  for (const Value& z : py::seq_record(spectrum).items) {
    QV_TRY(size, modulus(z));
    sizes.push_back(std::move(size));
  }
  QV_TRY(moduli, py::py_sorted(py::make_list(std::move(sizes)), false));
  QV_TRY(lambda, py::py_min_max_key(spectrum, magnitude_key(), is_max));
  // A 1 x 1 matrix has no next modulus to compare with, and its one eigenvalue is its entry with the
  // eigenvector [1.0]; iterating would only divide by zero for [[0]].
  if (n == 1) return eigenpair_dict(lambda, py::make_list({Value::float64(1.0)}));
  QV_TRY(norm, la_compute_frobenius_norm(A));
  QV_TRY(scale, at_least_one(norm));
  if (lambda.is(py::ValueKind::Complex)) return no_single_extreme(is_max);
  QV_TRY(separated, is_separated(moduli, is_max, scale));
  if (!separated) return no_single_extreme(is_max);
  QV_TRY(target, py::py_float(lambda));
  QV_TRY(eigenvalue_tolerance, py::py_mul(Value::float64(kEigenvalueTolerance), scale));
  QV_TRY(residual_tolerance, py::py_mul(Value::float64(kResidualTolerance), scale));
  QV_TRY(starts, start_vectors(n));
  for (const Value& start : starts) {
    QV_TRY(x, iterate_from(op, start));
    QV_TRY(rho, rayleigh_quotient(A, x));
    QV_TRY(polished, la_polish_eigenpair(A, rho, x, kPolishingSteps));
    const auto& pair = py::tuple_items(polished);
    QV_TRY(miss, py::py_sub(pair[0], target));
    QV_TRY(miss_size, py::py_abs(miss));
    QV_TRY(agrees, py::py_le(miss_size, eigenvalue_tolerance));
    if (!agrees) continue;
    QV_TRY(residual, la_measure_eigenpair_residual(A, pair[0], pair[1]));
    QV_TRY(small, py::py_le(residual, residual_tolerance));
    if (small) return eigenpair_dict(pair[0], pair[1]);
  }
  return std::unexpected(py::value_error(std::string(kIterationNotConverged)));
}

}  // namespace qv::la
