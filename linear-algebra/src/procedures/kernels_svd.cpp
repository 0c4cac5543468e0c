// One-sided Jacobi SVD. A pair of columns is rotated unless it is already orthogonal to working
// precision (|u_p . u_q| <= tau |u_p| |u_q|, tau = max(1e-15, 2.3e-16 m)) or one of them has zero
// length; a sweep that rotates no pair ends the iteration. The lengths of the final columns are
// the singular values, the normalised columns the left vectors, the accumulated rotations the right.
//
// The matrix is first multiplied by the power of two that brings its largest entry into [0.5, 1),
// and the singular values are handed back with that exponent. Every operation of the sweeps commutes
// exactly with a power-of-two scaling as long as nothing overflows or lands below the normal range,
// so for matrices of ordinary size the results are the same bits as without it; the scaling only
// decides what happens at the ends of the range, where the product of two squared column lengths
// overflowed from entries near 1e77 on (the orthogonality bound became inf and every pair passed,
// leaving the column lengths as singular values), squares overflowed from 1e154 on, and squares
// vanished below 1e-162. The scaling is done on plain doubles: it costs no counted step, so the work
// of a decomposition is what it was.
//
// Squares can still leave the normal range for a column far below the largest entry. A pair whose
// two squared lengths are normal but whose product is not is judged by sqrt(alpha) sqrt(beta):
// the product underflowed to 0 and the pair was rotated without end. A column whose own squared
// length is at or below the normal range (some 1e-154 of the largest entry) is, by default, left alone
// and measured as the plain iteration measures it: a rank-deficient matrix's rounding residue lands
// there and comes out as 0.0, as it always has. Where the relative accuracy of the smallest singular
// value matters (a condition number, a polar factor, both only of nonsingular matrices, where no
// column ever gets that small unless sigma_min itself is), such a column is rotated and measured
// from its pair lifted by a power of two, which leaves the rotation unchanged; only a column below
// 2^-1000 of its partner is left alone, since its rotation angle is no longer safely representable.

#include "procedures/kernels_svd.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/outcome.hpp"
#include "procedures/answer_range.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_float.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace {

using kernel_access::counted_add;
using kernel_access::counted_sub;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// Sweeps before giving up: one-sided Jacobi converges quadratically once the columns are nearly
// orthogonal, so a matrix of at most 10 columns needs a handful; 80 bounds the work of a bad input.
constexpr int kMaxSweeps = 80;

// (c x - s y, s x + c y) entry by entry, as two new Lists built from the old pair.
PyResultOf<std::pair<Value, Value>> rotate_columns(const Value& x, const Value& y, const Value& c, const Value& s) {
  const auto& xs = py::seq_record(x).items;
  const auto& ys = py::seq_record(y).items;
  std::vector<Value> new_x;
  std::vector<Value> new_y;
  new_x.reserve(xs.size());
  new_y.reserve(xs.size());
  for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
    QV_TRY(cx, py::py_mul(c, xs[k]));
    QV_TRY(sy, py::py_mul(s, ys[k]));
    QV_TRY(first, py::py_sub(cx, sy));
    QV_TRY(sx, py::py_mul(s, xs[k]));
    QV_TRY(cy, py::py_mul(c, ys[k]));
    QV_TRY(second, py::py_add(sx, cy));
    new_x.push_back(std::move(first));
    new_y.push_back(std::move(second));
  }
  return std::pair{py::make_list(std::move(new_x)), py::make_list(std::move(new_y))};
}

// Whether the pair is left alone: gamma == 0, a column of zero length (the rotation of a zero
// column against a nonzero one is undefined and, repeated, never settles), or the cosine of their
// angle at most tau.
PyResultOf<bool> is_orthogonal(const Value& alpha, const Value& beta, const Value& gamma, const Value& tau) {
  const Value zero = Value::int64(0);
  if (py::py_eq(gamma, zero) || py::py_eq(alpha, zero) || py::py_eq(beta, zero)) return true;
  QV_TRY(product, py::py_mul(alpha, beta));
  QV_TRY(root, pymath::pymath_call("sqrt", product));
  QV_TRY(bound, py::py_mul(tau, root));
  QV_TRY(magnitude, py::py_abs(gamma));
  return py::py_le(magnitude, bound);
}

// (c, s) of the rotation that makes the pair orthogonal: t the root of smaller magnitude of
// t^2 + 2 zeta t - 1 = 0, so |t| <= 1 and the rotation angle at most 45 degrees.
PyResultOf<std::pair<Value, Value>> rotation(const Value& alpha, const Value& beta, const Value& gamma) {
  const Value one = Value::float64(1.0);
  QV_TRY(numerator, py::py_sub(beta, alpha));
  QV_TRY(denominator, py::py_mul(Value::int64(2), gamma));
  QV_TRY(zeta, py::py_truediv(numerator, denominator));
  QV_TRY(sign, pymath::py_copysign(one, zeta));
  QV_TRY(magnitude, py::py_abs(zeta));
  QV_TRY(length_zeta, pymath::py_hypot(one, zeta));
  QV_TRY(t_denominator, py::py_add(magnitude, length_zeta));
  QV_TRY(t, py::py_truediv(sign, t_denominator));
  QV_TRY(length_t, pymath::py_hypot(one, t));
  QV_TRY(c, py::py_truediv(Value::int64(1), length_t));
  QV_TRY(s, py::py_mul(c, t));
  return std::pair{std::move(c), std::move(s)};
}

// The smallest normal double: below it a float keeps fewer bits than its precision.
constexpr double kNormalMin = DBL_MIN;
// A squared length at least this far above the subnormal range carries the squares of its main
// entries at full precision; below it the pair is judged from lengths computed with a scale.
constexpr double kSquaredLengthFloor = 0x1p-960;
// A column whose length is below this fraction of its partner's is left alone: the rotation that
// would remove its component along the partner has a tangent near the bottom of the normal range, and
// the condition numbers that such a column stands for (above 1e300) are beyond the answers' range.
constexpr double kNegligibleRatio = 0x1p-1000;
// Beyond this |zeta| the tangent 1 / (|zeta| + hypot(1, zeta)) is 1 / (2 zeta) to working precision,
// and is formed as gamma / (beta - alpha): zeta itself may overflow for a tiny column.
constexpr double kLargeZeta = 0x1p100;

// The exponent e with 2^(e-1) <= x < 2^e for a positive finite x.
int binary_exponent(double x) {
  int e = 0;
  std::frexp(x, &e);
  return e;
}

// A new List of the Float entries of `column` times 2^shift (exact: a power of two).
Value shifted(const Value& column, int shift) {
  std::vector<Value> out;
  for (const Value& x : py::seq_record(column).items) out.push_back(Value::float64(std::ldexp(x.float_value(), shift)));
  return py::make_list(std::move(out));
}

// The Euclidean length of a working column. While it is at least 2^-480 the squares of the entries
// that make it up are normal doubles and the plain fsum of squares is the length; below that they
// lose bits or vanish, and the length is taken of the column lifted by a power of two.
PyResult column_length(const Value& column) {
  QV_TRY(plain, la_compute_vector_norm(column));
  const double r = plain.float_value();
  if (!(r < 0x1p-480)) return plain;
  double largest = 0.0;
  for (const Value& x : py::seq_record(column).items) largest = std::fmax(largest, std::fabs(x.float_value()));
  if (largest == 0.0 || !std::isfinite(largest)) return plain;
  const int e = binary_exponent(largest);
  QV_TRY(lifted, la_compute_vector_norm(shifted(column, -e)));
  return Value::float64(std::ldexp(lifted.float_value(), e));
}

// The rotation (c, s) for the pair, or nothing when the pair is left alone.
PyResultOf<std::optional<std::pair<Value, Value>>> pair_rotation(const Value& up, const Value& uq, const Value& tau,
                                                                 bool resolve_tiny_columns) {
  using Rotation = std::optional<std::pair<Value, Value>>;
  QV_TRY(alpha, la_dot_product(up, up));
  QV_TRY(beta, la_dot_product(uq, uq));
  QV_TRY(gamma, la_dot_product(up, uq));
  const double a = alpha.float_value(), b = beta.float_value(), g = gamma.float_value();
  const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(g);
  if (finite && g != 0.0 && a >= kNormalMin && b >= kNormalMin && a * b < kNormalMin &&
      !(resolve_tiny_columns && (a < kSquaredLengthFloor || b < kSquaredLengthFloor))) {
    const double bound = tau.float_value() * std::sqrt(a) * std::sqrt(b);
    if (std::fabs(g) <= bound) return Rotation{};
    QV_TRY(cs, rotation(alpha, beta, gamma));
    return Rotation{std::move(cs)};
  }
  const bool in_range = a >= kSquaredLengthFloor && b >= kSquaredLengthFloor && a * b >= kNormalMin;
  if (!resolve_tiny_columns || !finite || in_range || g == 0.0) {
    QV_TRY(orthogonal, is_orthogonal(alpha, beta, gamma, tau));
    if (orthogonal) return Rotation{};
    QV_TRY(cs, rotation(alpha, beta, gamma));
    return Rotation{std::move(cs)};
  }
  QV_TRY(length_p, column_length(up));
  QV_TRY(length_q, column_length(uq));
  const double np = length_p.float_value(), nq = length_q.float_value();
  const double larger = std::fmax(np, nq), smaller = std::fmin(np, nq);
  if (!(smaller > 0.0) || smaller < kNegligibleRatio * larger) return Rotation{};
  // The pair lifted together: zeta = (beta - alpha) / (2 gamma) and the cosine of the angle
  // between the columns do not change, and their squares are now of the order of 1.
  const int k = binary_exponent(larger);
  const Value sp = shifted(up, -k), sq = shifted(uq, -k);
  QV_TRY(alpha_k, la_dot_product(sp, sp));
  QV_TRY(beta_k, la_dot_product(sq, sq));
  QV_TRY(gamma_k, la_dot_product(sp, sq));
  const double bound = tau.float_value() * std::ldexp(np, -k) * std::ldexp(nq, -k);
  const double g_k = gamma_k.float_value();
  if (g_k == 0.0 || std::fabs(g_k) <= bound) return Rotation{};
  const double difference = beta_k.float_value() - alpha_k.float_value();
  if (std::fabs(difference) > kLargeZeta * 2.0 * std::fabs(g_k)) {
    // c = 1 / hypot(1, t) is 1 exactly for so small a t, and s = c t = t.
    const double t = g_k / difference;
    if (t == 0.0) return Rotation{};
    return Rotation{std::pair{Value::float64(1.0), Value::float64(t)}};
  }
  QV_TRY(cs, rotation(alpha_k, beta_k, gamma_k));
  return Rotation{std::move(cs)};
}

// One row-cyclic sweep over the pairs (p, q); whether it rotated any.
PyResultOf<bool> sweep(std::vector<Value>& U, std::vector<Value>& V, const Value& tau, bool resolve_tiny_columns) {
  const auto n = static_cast<std::int64_t>(U.size());
  bool rotated = false;
  QV_TRY(last_p, counted_sub(n, 1));
  for (std::int64_t p = 0; p < last_p; ++p) {
    QV_TRY(first_q, counted_add(p, 1));
    for (std::int64_t q = first_q; q < n; ++q) {
      QV_TRY(cs, pair_rotation(U[p], U[q], tau, resolve_tiny_columns));
      if (!cs) continue;
      rotated = true;
      QV_TRY(new_u, rotate_columns(U[p], U[q], cs->first, cs->second));
      QV_TRY(new_v, rotate_columns(V[p], V[q], cs->first, cs->second));
      U[p] = std::move(new_u.first);
      U[q] = std::move(new_u.second);
      V[p] = std::move(new_v.first);
      V[q] = std::move(new_v.second);
    }
  }
  return rotated;
}

// The column indices ordered by descending length, stably: sorted by the key -sigma[k].
PyResult descending_order(const Value& sigma, std::int64_t n) {
  const Value key = py::make_function([sigma](std::span<const Value> args) -> PyResult {
    QV_TRY(x, py::py_getitem(sigma, py::py_arg(args, 0)));
    return py::py_neg(x);
  });
  QV_TRY(indices, py::py_range(0, n));
  return py::py_sorted_key(indices, key, false);
}

}  // namespace

PyResultOf<ScaledSvd> la_jacobi_svd_scaled(const Value& A, bool resolve_tiny_columns) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  std::vector<std::vector<double>> columns;
  std::vector<Value> V;
  double largest = 0.0;
  bool finite = true;
  for (std::int64_t j = 0; j < n; ++j) {
    std::vector<double> column;
    for (std::int64_t i = 0; i < m; ++i) {
      QV_TRY(x, entry(A, i, j));
      QV_TRY(converted, py::py_float(x));
      const double d = converted.float_value();
      finite = finite && std::isfinite(d);
      largest = std::fmax(largest, std::fabs(d));
      column.push_back(d);
    }
    columns.push_back(std::move(column));
    std::vector<Value> unit(static_cast<std::size_t>(n), Value::float64(0.0));
    unit[static_cast<std::size_t>(j)] = Value::float64(1.0);
    V.push_back(py::make_list(std::move(unit)));
  }
  // A matrix with a NaN or an infinity is decomposed as it is, and fails to converge as before.
  const int exponent = finite && largest > 0.0 ? binary_exponent(largest) : 0;
  std::vector<Value> U;
  for (const auto& column : columns) {
    std::vector<Value> entries;
    for (double d : column) entries.push_back(Value::float64(std::ldexp(d, -exponent)));
    U.push_back(py::make_list(std::move(entries)));
  }
  QV_TRY(scaled_rows, py::py_mul(Value::float64(2.3e-16), Value::int64(m)));
  const Value tau_candidates[] = {Value::float64(1e-15), scaled_rows};
  QV_TRY(tau, py::py_min_max(tau_candidates, true));

  bool converged = false;
  for (int s = 0; s < kMaxSweeps && !converged; ++s) {
    QV_TRY(rotated, sweep(U, V, tau, resolve_tiny_columns));
    converged = !rotated;
  }
  if (!converged) return std::unexpected(py::value_error(std::string(kSvdNotConverged)));

  std::vector<Value> sigma;
  for (const Value& column : U) {
    QV_TRY(length_u, resolve_tiny_columns ? column_length(column) : la_compute_vector_norm(column));
    sigma.push_back(std::move(length_u));
  }
  const Value sigma_list = py::make_list(sigma);
  QV_TRY(order, descending_order(sigma_list, n));
  std::vector<Value> W;
  std::vector<Value> S;
  std::vector<Value> V_ordered;
  for (const Value& index : py::seq_record(order).items) {
    const auto k = static_cast<std::size_t>(index.int_value());
    QV_TRY(positive, py::py_lt(Value::int64(0), sigma[k]));
    std::vector<Value> left;
    if (positive) {
      for (const Value& x : py::seq_record(U[k]).items) {
        QV_TRY(unit, py::py_truediv(x, sigma[k]));
        left.push_back(std::move(unit));
      }
    } else {
      left.assign(static_cast<std::size_t>(m), Value::float64(0.0));
    }
    W.push_back(py::make_list(std::move(left)));
    S.push_back(sigma[k]);
    V_ordered.push_back(V[k]);
  }
  return ScaledSvd{py::make_list(std::move(W)), py::make_list(std::move(S)), py::make_list(std::move(V_ordered)),
                   exponent};
}

PyResult la_jacobi_svd(const Value& A) {
  QV_TRY(svd, la_jacobi_svd_scaled(A));
  std::vector<Value> S;
  for (const Value& s : py::seq_record(svd.S).items)
    S.push_back(Value::float64(std::ldexp(s.float_value(), svd.exponent)));
  return py::make_tuple({svd.W, py::make_list(std::move(S)), svd.V});
}

int la_scale_exponent(const Value& M) {
  double largest = 0.0;
  if (!M.is(py::ValueKind::List) && !M.is(py::ValueKind::Tuple)) return 0;
  for (const Value& row : py::seq_record(M).items) {
    if (!row.is(py::ValueKind::List) && !row.is(py::ValueKind::Tuple)) return 0;
    for (const Value& x : py::seq_record(row).items) {
      auto d = py::py_as_f64(x);
      if (!d || !std::isfinite(*d)) return 0;
      largest = std::fmax(largest, std::fabs(*d));
    }
  }
  return largest > 0.0 ? binary_exponent(largest) : 0;
}

PyResult la_shift_entries(const Value& M, int shift) {
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(M).items) {
    std::vector<Value> entries;
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(d, py::py_as_f64(x));
      entries.push_back(Value::float64(std::ldexp(d, shift)));
    }
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

PyResult la_scaled_float_answer(double x, int exponent, std::string_view symbol) {
  const double value = std::ldexp(x, exponent);
  const bool overflowed = std::isinf(value) && std::isfinite(x);
  const bool underflowed = x != 0.0 && std::fabs(value) < kNormalMin;
  if (!overflowed && !underflowed) return Value::float64(value);
  // The decimal order of x 2^exponent, found exactly from the Fraction of x.
  const Value x_value = Value::float64(x);
  QV_TRY(exact_x, pyfrac::pyfrac_new(std::span<const Value>(&x_value, 1)));
  const Value two = Value::int64(2);
  QV_TRY(exact_two, pyfrac::pyfrac_new(std::span<const Value>(&two, 1)));
  QV_TRY(power, py::py_pow(exact_two, Value::int64(exponent)));
  QV_TRY(exact, py::py_mul(exact_x, power));
  QV_TRY(order, la_decimal_order(exact));
  return std::unexpected(py::value_error(engine::engine_out_of_range_text(symbol, static_cast<double>(order))));
}

}  // namespace qv::la
