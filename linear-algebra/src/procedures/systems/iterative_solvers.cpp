// The iterative linear-system capabilities: the Jacobi and Gauss-Seidel sweeps under one
// fixed-point driver, and conjugate gradients with two restarts. Whether an iteration may run is
// decided exactly on the inputs as typed (dominance, symmetry, leading minors); the iteration itself
// is IEEE arithmetic, every sum one correctly rounded fsum, and its answer must meet a componentwise
// backward error, so that rows and unknowns of very different sizes are answered right or refused.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "reading/kernels_access.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/systems/linear_systems.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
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
// The componentwise backward error an answer of conjugate gradients must meet: a tenth of the
// engine's bound, so an answer that passes here passes the check whatever its rounding.
constexpr double kGradientComponentwiseAccept = 1e-10;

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

// max(floor, max(|x_i|)).
PyResult iterate_scale(const Value& x, double floor) {
  QV_TRY(entries, py::py_iter_collect(x));
  std::vector<Value> magnitudes;
  for (const Value& e : entries) {
    QV_TRY(magnitude, py::py_abs(e));
    magnitudes.push_back(std::move(magnitude));
  }
  const Value list[] = {py::make_list(std::move(magnitudes))};
  QV_TRY(largest, py::py_min_max(list, true));
  const Value candidates[] = {Value::float64(floor), largest};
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
py::PyResultOf<bool> within(const Value& change, double factor, const Value& x, double floor) {
  QV_TRY(scale, iterate_scale(x, floor));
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
// - Conjugate gradients square residuals, which overflow above about 1e154 and vanish below 1e-154,
//   and a diagonal out of balance leaves a small pivot below the rounding of a large one (the
//   curvature of [[1e200, 0], [0, 1e-200]] scaled as a whole is 0): they run on S A S and S b / 2^c,
//   S the powers of two 2^-s_i that bring every a_ii into [1/2, 2), c the binary exponent of the
//   largest |(S b)_i|, and answer x_i = y_i 2^(c - s_i). Every step is exact under such a scaling,
//   and the iteration on S A S is the same at every size and every balance of the rows.
// - A sweep is unchanged by dividing a row of A and its b_i by one power of two: it runs on row i
//   of A divided by 2^r_i (r_i the binary exponent of A_ii, which dominance and definiteness keep
//   nonzero, so no small diagonal underflows). Its iterates keep the solution's own size, so that
//   components of very different sizes (1e-290 beside 1e290) are all floats; they are shifted only
//   when the largest estimate |b_i / A_ii| lies beyond 2^+-1000, where a sum of a few products
//   would overflow or the whole solution is subnormal, and then only back to that band (a shift
//   pushes the smallest components toward the subnormals, so it is kept as small as it can be).
//   The stopping test compares a change against max(2^c, |x|), c the binary exponent of that
//   largest estimate (the scale the iterates had when they were brought near 1 as a whole), and
//   every stop must also pass the componentwise test below.
constexpr int kOrdinaryExponent = 64;
constexpr int kSmallestSolutionExponent = -20;
constexpr int kSolutionBand = float_range::kEdgeBand;
// The diagonal of a positive definite A is out of balance when its binary exponents spread by more
// than this: conjugate gradients then run on the symmetrically scaled matrix.
constexpr int kDiagonalSpread = float_range::kDiagonalSpread;
// A stopped iterate is the answer only when its componentwise backward error is at rounding level:
// a change below the rounding of the largest component says nothing of a small component, nor of
// an iteration that moves too slowly to be seen changing. Well above the 2 to 4 rounding units of a
// fixed point of either sweep (one fsum, one subtraction, one division per row).
constexpr double kAcceptedBackwardError = 1e-13;

py::PyResultOf<std::vector<std::vector<double>>> rows_of(const Value& A) {
  QV_TRY(rows, py::py_iter_collect(A));
  std::vector<std::vector<double>> out;
  for (const Value& row : rows) {
    QV_TRY(entries, la_doubles_of(row));
    out.push_back(std::move(entries));
  }
  return out;
}

Value float_list(std::span<const double> values) {
  std::vector<Value> floats;
  for (double x : values) floats.push_back(Value::float64(x));
  return py::make_list(std::move(floats));
}

// ---- the stationary iterations -----------------------------------------------------------------

// rows: the r_i by which row i is divided; c: the shift of the iterates (x' = x / 2^c);
// floor_exponent: the stopping test's floor 2^floor_exponent in the iterates' scale.
struct RowScale {
  bool scaled = false;
  std::vector<int> rows;
  int c = 0;
  int floor_exponent = 0;
};

py::PyResultOf<RowScale> row_scale(const Value& A, const Value& b) {
  QV_TRY(rows, py::py_iter_collect(A));
  QV_TRY(b_entries, la_doubles_of(b));
  RowScale scale;
  bool far = false;
  bool found = false;
  int largest = 0;
  for (std::size_t i = 0; i < rows.size() && i < b_entries.size(); ++i) {
    QV_TRY(entries, la_doubles_of(rows[i]));
    const int r = la_binary_exponent(entries[i]);
    far = far || r < -kOrdinaryExponent || r > kOrdinaryExponent ||
          la_largest_binary_exponent(entries) > kOrdinaryExponent;
    scale.rows.push_back(r);
    if (b_entries[i] == 0.0) continue;
    const int e = la_binary_exponent(b_entries[i]);
    far = far || e < -kOrdinaryExponent || e > kOrdinaryExponent;
    largest = found ? std::max(largest, e - r) : e - r;
    found = true;
  }
  scale.scaled = found && (far || largest < kSmallestSolutionExponent);
  if (largest > kSolutionBand) scale.c = largest - kSolutionBand;
  if (largest < -kSolutionBand) scale.c = largest + kSolutionBand;
  scale.floor_exponent = largest - scale.c;
  return scale;
}

// A with row i divided by 2^rows[i] and b_i by 2^(rows[i] + c), as new Floats.
py::PyResultOf<std::pair<Value, Value>> row_scaled_system(const Value& A, const Value& b, const RowScale& scale) {
  QV_TRY(rows, rows_of(A));
  QV_TRY(b_entries, la_doubles_of(b));
  std::vector<Value> scaled_rows;
  std::vector<double> rhs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (double& x : rows[i]) x = la_times_power_of_two(x, -scale.rows[i]);
    scaled_rows.push_back(float_list(rows[i]));
    rhs.push_back(la_times_power_of_two(b_entries[i], -(scale.rows[i] + scale.c)));
  }
  return std::pair{py::make_list(std::move(scaled_rows)), float_list(rhs)};
}

// Whether a stopped iterate is the answer; empty: every stop is.
using Acceptance = std::function<py::PyResultOf<bool>(const Value&)>;

// Whether every entry of the iterate is finite: an iterate that overflowed never comes back.
py::PyResultOf<bool> all_finite(const Value& x) {
  QV_TRY(entries, la_doubles_of(x));
  return std::all_of(entries.begin(), entries.end(), [](double e) { return std::isfinite(e); });
}

// The fixed-point driver with the floor of the stopping test's scale and an acceptance: an iterate
// that meets a stopping test but is not accepted is iterated on, to the sweep cap. With an
// acceptance an iterate that is no longer finite ends the iteration at once, as it would end at
// the cap.
PyResult iterate_sweeps(const Value& sweep, const Value& x0, double floor, const Acceptance& accept) {
  Value x = x0;
  std::optional<Value> smallest;
  for (int k = 0; k < kMaxSweeps; ++k) {
    const Value argument[] = {x};
    QV_TRY(next, py::py_call(sweep, argument));
    QV_TRY(change, largest_change(x, next));
    x = std::move(next);
    if (accept) {
      QV_TRY(finite, all_finite(x));
      if (!finite) break;
    }
    QV_TRY(stopped, within(change, kFixedPointTolerance, x, floor));
    if (!stopped && smallest) {
      QV_TRY(not_shrinking, py::py_le(*smallest, change));
      if (not_shrinking) {
        QV_TRY(at_rounding_floor, within(change, kStalledTolerance, x, floor));
        stopped = at_rounding_floor;
      }
    }
    if (stopped) {
      if (!accept) return x;
      QV_TRY(accepted, accept(x));
      if (accepted) return x;
    }
    if (smallest) {
      const Value pair[] = {*smallest, change};
      QV_TRY(least, py::py_min_max(pair, false));
      smallest = std::move(least);
    } else {
      smallest = std::move(change);
    }
  }
  return la_refuse(kNotConverged);
}

// The solution of a scaled system, x' 2^e, refused with its size when no float holds it.
PyResult unscaled_solution(const Value& solved, bool scaled, int e) {
  if (!scaled) return solved;
  QV_TRY(x, la_input(solved, "solution"));
  QV_TRY(entries, la_doubles_of(x));
  QV_TRY(answer, la_scaled_float_answers(entries, e, "solution"));
  return py::make_dict({{py::make_str("solution"), std::move(answer)}});
}

// The stationary iterations after their admission test: the sweep built by `make_sweep` over
// (n, b, the float copy of A), iterated from x = 0, on the rows scaled as row_scale says, until an
// iterate stops changing with a componentwise backward error at rounding level.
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
  QV_TRY(F_rows, rows_of(F));
  QV_TRY(rhs_entries, la_doubles_of(rhs));
  const Acceptance accept = [&F_rows, &rhs_entries](const Value& x) -> py::PyResultOf<bool> {
    QV_TRY(entries, la_doubles_of(x));
    QV_TRY(omega, la_componentwise_backward_error(F_rows, entries, rhs_entries));
    return omega <= kAcceptedBackwardError;
  };
  const double floor = scale.scaled ? la_times_power_of_two(1.0, scale.floor_exponent) : 1.0;
  QV_TRY(x0, zeros(n));
  QV_TRY(x, iterate_sweeps(make_sweep(n.int_value(), rhs, F), x0, floor, accept));
  return unscaled_solution(py::make_dict({{py::make_str("solution"), x}}), scale.scaled, scale.c);
}

// ---- conjugate gradients -----------------------------------------------------------------------

// s: the s_i of S = diag(2^-s_i); c: the exponent of S b divided out.
struct SymmetricScale {
  bool scaled = false;
  std::vector<int> s;
  int c = 0;
};

py::PyResultOf<SymmetricScale> symmetric_scale(const Value& A, const Value& b) {
  QV_TRY(rows, rows_of(A));
  QV_TRY(b_entries, la_doubles_of(b));
  std::vector<double> entries;
  for (const auto& row : rows) entries.insert(entries.end(), row.begin(), row.end());
  SymmetricScale scale;
  const bool b_zero = std::all_of(b_entries.begin(), b_entries.end(), [](double x) { return x == 0.0; });
  auto far = [](int e) { return e < -kOrdinaryExponent || e > kOrdinaryExponent; };
  int lowest = 0;
  int highest = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int e = la_binary_exponent(rows[i][i]);
    lowest = i == 0 ? e : std::min(lowest, e);
    highest = i == 0 ? e : std::max(highest, e);
    scale.s.push_back(la_half_binary_exponent(rows[i][i]));
  }
  scale.scaled = !b_zero &&
                 (far(la_largest_binary_exponent(entries)) || far(la_largest_binary_exponent(b_entries)) ||
                  highest - lowest > kDiagonalSpread);
  if (!scale.scaled) return SymmetricScale{};
  std::vector<double> Sb;
  for (std::size_t i = 0; i < b_entries.size(); ++i) Sb.push_back(la_times_power_of_two(b_entries[i], -scale.s[i]));
  scale.c = la_largest_binary_exponent(Sb);
  return scale;
}

// S A S and S b / 2^c in new Floats.
py::PyResultOf<std::pair<Value, Value>> symmetric_scaled_system(const Value& A, const Value& b,
                                                                const SymmetricScale& scale) {
  QV_TRY(rows, rows_of(A));
  QV_TRY(b_entries, la_doubles_of(b));
  std::vector<Value> scaled_rows;
  std::vector<double> rhs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      rows[i][j] = la_times_power_of_two(rows[i][j], -(scale.s[i] + scale.s[j]));
    scaled_rows.push_back(float_list(rows[i]));
    rhs.push_back(la_times_power_of_two(b_entries[i], -(scale.s[i] + scale.c)));
  }
  return std::pair{py::make_list(std::move(scaled_rows)), float_list(rhs)};
}

// x_i = y_i 2^(c - s_i), refused with its size when a component exceeds the floats, or when no
// component reaches the smallest full-precision float (as la_scaled_float_answers words both).
PyResult symmetric_unscaled_solution(const Value& solved, const SymmetricScale& scale) {
  if (!scale.scaled) return solved;
  QV_TRY(y, la_input(solved, "solution"));
  QV_TRY(entries, la_doubles_of(y));
  std::vector<double> answers;
  std::optional<std::size_t> largest;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int e = scale.c - scale.s[i];
    const double x = la_times_power_of_two(entries[i], e);
    if (std::isinf(x)) return la_scaled_float_answers(std::span(&entries[i], 1), e, "solution");
    if (entries[i] != 0.0 &&
        (!largest || la_binary_exponent(entries[i]) + e >
                         la_binary_exponent(entries[*largest]) + scale.c - scale.s[*largest]))
      largest = i;
    answers.push_back(x);
  }
  if (largest) {
    const std::size_t k = *largest;
    QV_TRY_VOID(la_scaled_float_answers(std::span(&entries[k], 1), scale.c - scale.s[k], "solution"));
  }
  return py::make_dict({{py::make_str("solution"), float_list(answers)}});
}

// Conjugate gradients on the positive definite A and b as given (Floats): one pass and two
// restarts from the true residual.
PyResult conjugate_gradient_steps(const Value& A, const Value& b) {
  QV_TRY(n, py::py_len(A));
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
      // A positive definite A has p.q > 0 for every p != 0; a curvature that rounding or the
      // float range made 0 (or negative) gives no step, and the final test decides.
      QV_TRY(positive, py::py_lt(Value::int64(0), curvature));
      if (!positive) break;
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
  // The normwise test cannot see a wrong small component; the check measures componentwise, and
  // an answer it would withhold is refused here with its reason.
  QV_TRY(omega, la_measure_componentwise_backward_error(A, x, b));
  QV_TRY(accepted, py::py_le(omega, Value::float64(kGradientComponentwiseAccept)));
  if (!accepted) return la_refuse(kGradientsNotConverged);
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
  QV_TRY(positive, decomposition_support::leading_minors_positive(E));
  return Value::boolean(positive);
}

PyResult la_iterate_linear_sweeps(const Value& sweep, const Value& x0) {
  return iterate_sweeps(sweep, x0, 1.0, Acceptance{});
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
  QV_TRY(scale, symmetric_scale(read, typed_b));
  if (!scale.scaled) {
    QV_TRY(A, float_copy(read));
    return conjugate_gradient_steps(A, typed_b);
  }
  QV_TRY(scaled, symmetric_scaled_system(read, typed_b, scale));
  QV_TRY(solved, conjugate_gradient_steps(scaled.first, scaled.second));
  return symmetric_unscaled_solution(solved, scale);
}

}  // namespace qv::la
