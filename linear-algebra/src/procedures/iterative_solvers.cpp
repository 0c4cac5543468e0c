// The iterative linear-system capabilities: the Jacobi and Gauss-Seidel sweeps under one
// fixed-point driver, and conjugate gradients with two restarts. Whether an iteration may run is
// decided exactly on the inputs as typed (dominance, symmetry, leading minors); the iteration itself
// is IEEE arithmetic, every sum one correctly rounded fsum.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/kernels_access.hpp"
#include "procedures/kernels_exact.hpp"
#include "procedures/kernels_float.hpp"
#include "procedures/linear_systems.hpp"
#include "procedures/procedure_values.hpp"
#include "procedures/readers.hpp"
#include "procedures/recompute.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using py::PyResult;
using py::Value;

// The sweep cap of the stationary iterations: far beyond what a well-dominated system needs, and
// small enough that a system that converges too slowly is refused in well under a second.
constexpr int kMaxSweeps = 50'000;
// The change at which the iterates count as fixed: about one unit of rounding of the scale (the
// constant is 2.3e-16, a little above the machine epsilon, not the epsilon itself).
constexpr double kFixedPointTolerance = 2.3e-16;
// Below this relative change an iteration whose changes no longer shrink has reached its rounding
// floor and is accepted.
constexpr double kStalledTolerance = 1e-13;
// Conjugate gradients: one pass and two restarts from the true residual, each of at most 4 n steps.
constexpr std::int64_t kGradientPasses = 3;
constexpr std::int64_t kGradientStepFactor = 4;
constexpr double kGradientStopFactor = 1e-17;
constexpr double kGradientAcceptFactor = 1e-12;

// A square A within MAX_DIM and its right-hand side b of one entry per row, in that order.
py::PyResultOf<std::pair<Value, Value>> read_square_system(std::span<const Value> inputs) {
  QV_TRY(max_dim, la_get_max_dim());
  QV_TRY(A, la_read_matrix(py::py_arg(inputs, 0), py::make_str("A"), Value::boolean(true), Value::none(), Value::none(),
                           max_dim));
  QV_TRY(n, py::py_len(A));
  QV_TRY(b, la_read_vector(py::py_arg(inputs, 1), py::make_str("b"), n, Value::int64(1), Value::none()));
  return std::pair{std::move(A), std::move(b)};
}

// float() of every entry, in new rows.
PyResult float_copy(const Value& A) {
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<Value> copy;
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    std::vector<Value> floats;
    for (const Value& e : entries) {
      QV_TRY(f, py::py_float(e));
      floats.push_back(std::move(f));
    }
    copy.push_back(py::make_list(std::move(floats)));
  }
  return py::make_list(std::move(copy));
}

// [0.0] * n.
PyResult zeros(const Value& n) { return py::py_mul(py::make_list({Value::float64(0.0)}), n); }

// fsum(A[i][j] * y[j] for j != i), j increasing.
PyResult off_diagonal_sum(const Value& A, const Value& y, std::int64_t i, std::int64_t n) {
  std::vector<Value> terms;
  for (std::int64_t j = 0; j < n; ++j) {
    if (j == i) continue;
    QV_TRY(a, entry(A, i, j));
    QV_TRY(y_j, item(y, j));
    QV_TRY(product, py::py_mul(a, y_j));
    terms.push_back(std::move(product));
  }
  return pymath::py_fsum(py::make_list(std::move(terms)));
}

// (b[i] - s) / A[i][i].
PyResult row_update(const Value& A, const Value& b, std::int64_t i, const Value& s) {
  QV_TRY(b_i, item(b, i));
  QV_TRY(difference, py::py_sub(b_i, s));
  QV_TRY(pivot, entry(A, i, i));
  return py::py_truediv(difference, pivot);
}

// One Jacobi sweep as a function of the iterate: every new entry from the previous iterate only.
Value jacobi_sweep(std::int64_t n, Value b, Value A) {
  return py::make_function([n, b = std::move(b), A = std::move(A)](std::span<const Value> args) -> PyResult {
    const Value& x = py::py_arg(args, 0);
    std::vector<Value> next;
    for (std::int64_t i = 0; i < n; ++i) {
      QV_TRY(s, off_diagonal_sum(A, x, i, n));
      QV_TRY(x_i, row_update(A, b, i, s));
      next.push_back(std::move(x_i));
    }
    return py::make_list(std::move(next));
  });
}

// One Gauss-Seidel sweep: entries before i are this sweep's, those after i the previous one's. The
// argument is copied first and never written, so the driver can still compare the two.
Value gauss_seidel_sweep(std::int64_t n, Value b, Value A) {
  return py::make_function([n, b = std::move(b), A = std::move(A)](std::span<const Value> args) -> PyResult {
    QV_TRY(entries, py::py_iter_collect(py::py_arg(args, 0)));
    const Value y = py::make_list(std::move(entries));
    for (std::int64_t i = 0; i < n; ++i) {
      QV_TRY(s, off_diagonal_sum(A, y, i, n));
      QV_TRY(y_i, row_update(A, b, i, s));
      QV_TRY_VOID(kernel_access::set_item(y, i, std::move(y_i)));
    }
    return y;
  });
}

// max(1.0, max(|x_i|)).
PyResult iterate_scale(const Value& x) {
  QV_TRY(entries, py::py_iter_collect(x));
  std::vector<Value> magnitudes;
  for (const Value& e : entries) {
    QV_TRY(magnitude, py::py_abs(e));
    magnitudes.push_back(std::move(magnitude));
  }
  const Value list[] = {py::make_list(std::move(magnitudes))};
  QV_TRY(largest, py::py_min_max(list, true));
  const Value candidates[] = {Value::float64(1.0), largest};
  return py::py_min_max(candidates, true);
}

// max(|x_i - y_i|) over the pairs.
PyResult largest_change(const Value& x, const Value& y) {
  QV_TRY(old_entries, py::py_iter_collect(x));
  QV_TRY(new_entries, py::py_iter_collect(y));
  std::vector<Value> changes;
  for (std::size_t i = 0; i < old_entries.size() && i < new_entries.size(); ++i) {
    QV_TRY(difference, py::py_sub(old_entries[i], new_entries[i]));
    QV_TRY(change, py::py_abs(difference));
    changes.push_back(std::move(change));
  }
  const Value list[] = {py::make_list(std::move(changes))};
  return py::py_min_max(list, true);
}

// change <= factor * scale(x), the scale formed afresh.
py::PyResultOf<bool> within(const Value& change, double factor, const Value& x) {
  QV_TRY(scale, iterate_scale(x));
  QV_TRY(bound, py::py_mul(Value::float64(factor), scale));
  return py::py_le(change, bound);
}

// The elementwise combination [u_i + f * v_i] (sign +1) or [u_i - f * v_i] (sign -1).
PyResult axpy(const Value& u, const Value& f, const Value& v, int sign) {
  QV_TRY(u_entries, py::py_iter_collect(u));
  QV_TRY(v_entries, py::py_iter_collect(v));
  std::vector<Value> result;
  for (std::size_t i = 0; i < u_entries.size() && i < v_entries.size(); ++i) {
    QV_TRY(scaled, py::py_mul(f, v_entries[i]));
    QV_TRY(combined, sign > 0 ? py::py_add(u_entries[i], scaled) : py::py_sub(u_entries[i], scaled));
    result.push_back(std::move(combined));
  }
  return py::make_list(std::move(result));
}

// b - A x, entry by entry.
PyResult true_residual(const Value& A, const Value& x, const Value& b) {
  QV_TRY(product, la_multiply_matrix_vector(A, x));
  return la_subtract_entries(b, product);
}

// A system whose entries lie far from 1 is solved scaled by powers of two, exact in binary, and its
// solution scaled back; systems whose entries lie within 2^-64 .. 2^64 (and, for the sweeps, whose
// solution is not far below 1) are iterated as typed, so their answers stay what they were.
// - Conjugate gradients square residuals, which overflow above about 1e154 and vanish below 1e-154:
//   they run on A / 2^a and b / 2^c, a and c the binary exponents of max |A_ij| and max |b_i|, and
//   answer x' 2^(c - a). Every step is exact under such a scaling.
// - A sweep is unchanged by dividing a row of A and its b_i by one power of two, and scales with b:
//   it runs on row i of A divided by 2^r_i (r_i the binary exponent of A_ii, which dominance and
//   definiteness keep nonzero, so no small diagonal underflows) and on b_i / 2^(r_i + c), c the
//   largest binary exponent of b_i / A_ii, and answers x' 2^c. Only the stopping test sees the
//   scaling: it compares a change against max(1, |x|), an absolute floor for a tiny solution.
constexpr int kOrdinaryExponent = 64;
constexpr int kSmallestSolutionExponent = -20;

struct SystemScale {
  bool scaled = false;
  int a = 0;
  int c = 0;
};

struct RowScale {
  bool scaled = false;
  std::vector<int> rows;
  int c = 0;
};

// The binary exponent e of max |x| over the doubles of `rows` (largest = m 2^e, m in [0.5, 1)).
int binary_exponent(std::span<const double> values) {
  double largest = 0.0;
  for (double x : values) largest = std::max(largest, std::fabs(x));
  int e = 0;
  if (largest > 0.0) std::frexp(largest, &e);
  return e;
}

py::PyResultOf<std::vector<double>> doubles_of(const Value& values) {
  QV_TRY(entries, py::py_iter_collect(values));
  std::vector<double> out;
  for (const Value& e : entries) {
    QV_TRY(f, py::py_as_f64(e));
    out.push_back(f);
  }
  return out;
}

py::PyResultOf<std::vector<double>> matrix_doubles(const Value& A) {
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<double> out;
  for (const Value& row : rows) {
    QV_TRY(entries, doubles_of(row));
    out.insert(out.end(), entries.begin(), entries.end());
  }
  return out;
}

py::PyResultOf<SystemScale> system_scale(const Value& A, const Value& b) {
  QV_TRY(A_entries, matrix_doubles(A));
  QV_TRY(b_entries, doubles_of(b));
  SystemScale scale;
  scale.a = binary_exponent(A_entries);
  scale.c = binary_exponent(b_entries);
  const bool b_zero = std::all_of(b_entries.begin(), b_entries.end(), [](double x) { return x == 0.0; });
  auto far = [](int e) { return e < -kOrdinaryExponent || e > kOrdinaryExponent; };
  scale.scaled = !b_zero && (far(scale.a) || far(scale.c));
  if (!scale.scaled) scale.a = scale.c = 0;
  if (b_zero) scale.c = 0;
  return scale;
}

int exponent_of(double x) {
  int e = 0;
  if (x != 0.0) std::frexp(x, &e);
  return e;
}

py::PyResultOf<RowScale> row_scale(const Value& A, const Value& b) {
  QV_TRY(rows, py::py_iter_collect(A));
  QV_TRY(b_entries, doubles_of(b));
  RowScale scale;
  bool far = false;
  bool found = false;
  for (std::size_t i = 0; i < rows.size() && i < b_entries.size(); ++i) {
    QV_TRY(entries, doubles_of(rows[i]));
    const int r = exponent_of(entries[i]);
    far = far || r < -kOrdinaryExponent || r > kOrdinaryExponent || binary_exponent(entries) > kOrdinaryExponent;
    scale.rows.push_back(r);
    if (b_entries[i] == 0.0) continue;
    const int e = exponent_of(b_entries[i]);
    far = far || e < -kOrdinaryExponent || e > kOrdinaryExponent;
    scale.c = found ? std::max(scale.c, e - r) : e - r;
    found = true;
  }
  scale.scaled = found && (far || scale.c < kSmallestSolutionExponent);
  return scale;
}

// A with row i divided by 2^rows[i] and b_i by 2^(rows[i] + c), as new Floats.
py::PyResultOf<std::pair<Value, Value>> row_scaled_system(const Value& A, const Value& b, const RowScale& scale) {
  QV_TRY(rows, py::py_iter_collect(A));
  QV_TRY(b_entries, doubles_of(b));
  std::vector<Value> scaled_rows;
  std::vector<Value> rhs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QV_TRY(entries, doubles_of(rows[i]));
    std::vector<Value> floats;
    for (double x : entries) floats.push_back(Value::float64(std::ldexp(x, -scale.rows[i])));
    scaled_rows.push_back(py::make_list(std::move(floats)));
    rhs.push_back(Value::float64(std::ldexp(b_entries[i], -(scale.rows[i] + scale.c))));
  }
  return std::pair{py::make_list(std::move(scaled_rows)), py::make_list(std::move(rhs))};
}

// The entries of A / 2^a in new rows of Floats (every entry a float first, as float_copy makes it).
PyResult scaled_matrix(const Value& A, int a) {
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<Value> copy;
  for (const Value& row : rows) {
    QV_TRY(entries, doubles_of(row));
    std::vector<Value> floats;
    for (double x : entries) floats.push_back(Value::float64(std::ldexp(x, -a)));
    copy.push_back(py::make_list(std::move(floats)));
  }
  return py::make_list(std::move(copy));
}

PyResult scaled_vector(const Value& b, int c) {
  QV_TRY(entries, doubles_of(b));
  std::vector<Value> floats;
  for (double x : entries) floats.push_back(Value::float64(std::ldexp(x, -c)));
  return py::make_list(std::move(floats));
}

// The solution of a scaled system, x' 2^e, refused with its size when no float holds it.
PyResult unscaled_solution(const Value& solved, bool scaled, int e) {
  if (!scaled) return solved;
  QV_TRY(x, la_input(solved, "solution"));
  QV_TRY(entries, doubles_of(x));
  QV_TRY(answer, la_scaled_float_answers(entries, e, "solution"));
  return py::make_dict({{py::make_str("solution"), std::move(answer)}});
}

// The stationary iterations after their admission test: the sweep built by `make_sweep` over
// (n, b, the float copy of A), iterated from x = 0, on the rows scaled as row_scale says.
PyResult iterate_from_zero(const Value& A, const Value& b, Value (*make_sweep)(std::int64_t, Value, Value)) {
  QV_TRY(n, py::py_len(A));
  QV_TRY(scale, row_scale(A, b));
  Value F;
  Value rhs = b;
  if (scale.scaled) {
    QV_TRY(system, row_scaled_system(A, b, scale));
    F = std::move(system.first);
    rhs = std::move(system.second);
  } else {
    QV_TRY(copy, float_copy(A));
    F = std::move(copy);
  }
  QV_TRY(x0, zeros(n));
  QV_TRY(x, la_iterate_linear_sweeps(make_sweep(n.int_value(), rhs, F), x0));
  return unscaled_solution(py::make_dict({{py::make_str("solution"), x}}), scale.scaled, scale.c);
}

// Conjugate gradients on the positive definite `read` and b, scaled as `by` says: one pass and
// two restarts from the true residual.
PyResult conjugate_gradient_steps(const Value& read, const Value& typed_b, const SystemScale& by) {
  QV_TRY(n, py::py_len(read));
  QV_TRY(A, by.scaled ? scaled_matrix(read, by.a) : float_copy(read));
  QV_TRY(b, by.scaled ? scaled_vector(typed_b, by.c) : PyResult(typed_b));

  QV_TRY(x, zeros(n));
  QV_TRY(norm_b, la_compute_vector_norm(b));
  if (py::py_eq(norm_b, Value::int64(0))) return py::make_dict({{py::make_str("solution"), x}});

  for (std::int64_t pass = 0; pass < kGradientPasses; ++pass) {
    // Each pass restarts from the true residual, which removes the drift of the updated one.
    QV_TRY(r, true_residual(A, x, b));
    QV_TRY(r_copy, py::py_iter_collect(r));
    Value p = py::make_list(std::move(r_copy));
    QV_TRY(rho, la_dot_product(r, r));
    QV_TRY(cap, py::py_mul(Value::int64(kGradientStepFactor), n));
    for (std::int64_t step = 0; step < cap.int_value(); ++step) {
      QV_TRY(residual_norm, pymath::pymath_call("sqrt", rho));
      QV_TRY(stop_bound, py::py_mul(Value::float64(kGradientStopFactor), norm_b));
      QV_TRY(small_enough, py::py_le(residual_norm, stop_bound));
      if (small_enough) break;
      QV_TRY(q, la_multiply_matrix_vector(A, p));
      QV_TRY(curvature, la_dot_product(p, q));
      QV_TRY(alpha, py::py_truediv(rho, curvature));
      QV_TRY(x_next, axpy(x, alpha, p, +1));
      x = std::move(x_next);
      QV_TRY(r_next, axpy(r, alpha, q, -1));
      r = std::move(r_next);
      QV_TRY(rho_next, la_dot_product(r, r));
      // p = r + (rho' / rho) p, the quotient formed afresh for every entry.
      QV_TRY(r_entries, py::py_iter_collect(r));
      QV_TRY(p_entries, py::py_iter_collect(p));
      std::vector<Value> p_next;
      for (std::size_t i = 0; i < r_entries.size() && i < p_entries.size(); ++i) {
        QV_TRY(beta, py::py_truediv(rho_next, rho));
        QV_TRY(scaled, py::py_mul(beta, p_entries[i]));
        QV_TRY(direction, py::py_add(r_entries[i], scaled));
        p_next.push_back(std::move(direction));
      }
      p = py::make_list(std::move(p_next));
      rho = std::move(rho_next);
    }
  }

  QV_TRY(r, true_residual(A, x, b));
  QV_TRY(norm_A, la_compute_frobenius_norm(A));
  QV_TRY(norm_x, la_compute_vector_norm(x));
  QV_TRY(product, py::py_mul(norm_A, norm_x));
  QV_TRY(scale, py::py_add(product, norm_b));
  QV_TRY(bound, py::py_mul(Value::float64(kGradientAcceptFactor), scale));
  QV_TRY(norm_r, la_compute_vector_norm(r));
  QV_TRY(too_far, py::py_lt(bound, norm_r));
  if (too_far) return la_refuse(kGradientsNotConverged);
  return py::make_dict({{py::make_str("solution"), x}});
}

}  // namespace

PyResult la_is_diagonally_dominant(const Value& A) {
  QV_TRY(E, la_make_exact_matrix(A));
  const auto n = static_cast<std::int64_t>(py::seq_record(E).items.size());
  // Every row is judged before the verdict, as the rows' sums are all formed.
  bool dominant = true;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(diagonal, entry(E, i, i));
    QV_TRY(d, py::py_abs(diagonal));
    QV_TRY(s, la_fraction_zero());
    for (std::int64_t j = 0; j < n; ++j) {
      if (j == i) continue;
      QV_TRY(e, entry(E, i, j));
      QV_TRY(magnitude, py::py_abs(e));
      QV_TRY(sum, py::py_add(s, magnitude));
      s = std::move(sum);
    }
    QV_TRY(strict, py::py_lt(s, d));
    dominant = dominant && strict;
  }
  return Value::boolean(dominant);
}

PyResult la_is_positive_definite(const Value& A) {
  QV_TRY(E, la_make_exact_matrix(A));
  const auto n = static_cast<std::int64_t>(py::seq_record(E).items.size());
  bool symmetric = true;
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = 0; j < i; ++j) {
      QV_TRY(lower, entry(E, i, j));
      QV_TRY(upper, entry(E, j, i));
      symmetric = symmetric && py::py_eq(lower, upper);
    }
  if (!symmetric) return Value::boolean(false);
  // Sylvester's criterion: every leading principal minor positive.
  bool positive = true;
  for (std::int64_t k = 1; k <= n; ++k) {
    QV_TRY(leading_rows, py::py_slice(E, std::nullopt, k, std::nullopt));
    QV_TRY(rows, py::py_iter_collect(leading_rows));
    std::vector<Value> block;
    for (const Value& row : rows) {
      QV_TRY(leading, py::py_slice(row, std::nullopt, k, std::nullopt));
      block.push_back(std::move(leading));
    }
    QV_TRY(minor, la_compute_determinant(py::make_list(std::move(block))));
    QV_TRY(above_zero, py::py_lt(Value::int64(0), minor));
    positive = positive && above_zero;
  }
  return Value::boolean(positive);
}

PyResult la_iterate_linear_sweeps(const Value& sweep, const Value& x0) {
  Value x = x0;
  std::optional<Value> smallest;
  for (int k = 0; k < kMaxSweeps; ++k) {
    const Value argument[] = {x};
    QV_TRY(next, py::py_call(sweep, argument));
    QV_TRY(change, largest_change(x, next));
    x = std::move(next);
    QV_TRY(fixed, within(change, kFixedPointTolerance, x));
    if (fixed) return x;
    if (smallest) {
      QV_TRY(not_shrinking, py::py_le(*smallest, change));
      if (not_shrinking) {
        QV_TRY(at_rounding_floor, within(change, kStalledTolerance, x));
        if (at_rounding_floor) return x;
      }
      const Value pair[] = {*smallest, change};
      QV_TRY(least, py::py_min_max(pair, false));
      smallest = std::move(least);
    } else {
      smallest = std::move(change);
    }
  }
  return la_refuse(kNotConverged);
}

PyResult la_jacobi_iteration_compute(std::span<const Value> inputs) {
  QV_TRY(system, read_square_system(inputs));
  auto& [A, b] = system;
  QV_TRY(dominant, la_is_diagonally_dominant(A));
  if (!py::py_truthy(dominant)) return la_refuse(kJacobiNotDominant);
  return iterate_from_zero(A, b, jacobi_sweep);
}

PyResult la_gauss_seidel_compute(std::span<const Value> inputs) {
  QV_TRY(system, read_square_system(inputs));
  auto& [A, b] = system;
  // Definiteness costs n determinants, so it is tested only when dominance fails.
  QV_TRY(dominant, la_is_diagonally_dominant(A));
  if (!py::py_truthy(dominant)) {
    QV_TRY(definite, la_is_positive_definite(A));
    if (!py::py_truthy(definite)) return la_refuse(kGaussSeidelNotConvergent);
  }
  return iterate_from_zero(A, b, gauss_seidel_sweep);
}

PyResult la_conjugate_gradient_compute(std::span<const Value> inputs) {
  QV_TRY(system, read_square_system(inputs));
  auto& [read, typed_b] = system;
  QV_TRY(definite, la_is_positive_definite(read));
  if (!py::py_truthy(definite)) return la_refuse(kNotPositiveDefinite);
  QV_TRY(scale, system_scale(read, typed_b));
  QV_TRY(solved, conjugate_gradient_steps(read, typed_b, scale));
  return unscaled_solution(solved, scale.scaled, scale.c - scale.a);
}

}  // namespace qv::la
