// One-sided Jacobi SVD. A pair of columns is rotated unless it is already orthogonal to working
// precision (|u_p . u_q| <= tau |u_p| |u_q|, tau = max(1e-15, 2.3e-16 m)) or one of them has zero
// length; a sweep that rotates no pair ends the iteration. The lengths of the final columns are
// the singular values, the normalised columns the left vectors, the accumulated rotations the right.
#include "procedures/kernels_svd.hpp"

#include <cstdint>
#include <vector>

#include "procedures/kernels_access.hpp"
#include "procedures/kernels_float.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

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

// One row-cyclic sweep over the pairs (p, q); whether it rotated any.
PyResultOf<bool> sweep(std::vector<Value>& U, std::vector<Value>& V, const Value& tau) {
  const auto n = static_cast<std::int64_t>(U.size());
  bool rotated = false;
  QV_TRY(last_p, counted_sub(n, 1));
  for (std::int64_t p = 0; p < last_p; ++p) {
    QV_TRY(first_q, counted_add(p, 1));
    for (std::int64_t q = first_q; q < n; ++q) {
      QV_TRY(alpha, la_dot_product(U[p], U[p]));
      QV_TRY(beta, la_dot_product(U[q], U[q]));
      QV_TRY(gamma, la_dot_product(U[p], U[q]));
      QV_TRY(orthogonal, is_orthogonal(alpha, beta, gamma, tau));
      if (orthogonal) continue;
      rotated = true;
      QV_TRY(cs, rotation(alpha, beta, gamma));
      QV_TRY(new_u, rotate_columns(U[p], U[q], cs.first, cs.second));
      QV_TRY(new_v, rotate_columns(V[p], V[q], cs.first, cs.second));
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

PyResult la_jacobi_svd(const Value& A) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  std::vector<Value> U;
  std::vector<Value> V;
  for (std::int64_t j = 0; j < n; ++j) {
    std::vector<Value> column;
    for (std::int64_t i = 0; i < m; ++i) {
      QV_TRY(x, entry(A, i, j));
      QV_TRY(converted, py::py_float(x));
      column.push_back(std::move(converted));
    }
    U.push_back(py::make_list(std::move(column)));
    std::vector<Value> unit(static_cast<std::size_t>(n), Value::float64(0.0));
    unit[static_cast<std::size_t>(j)] = Value::float64(1.0);
    V.push_back(py::make_list(std::move(unit)));
  }
  QV_TRY(scaled_rows, py::py_mul(Value::float64(2.3e-16), Value::int64(m)));
  const Value tau_candidates[] = {Value::float64(1e-15), scaled_rows};
  QV_TRY(tau, py::py_min_max(tau_candidates, true));

  bool converged = false;
  for (int s = 0; s < kMaxSweeps && !converged; ++s) {
    QV_TRY(rotated, sweep(U, V, tau));
    converged = !rotated;
  }
  if (!converged) return std::unexpected(py::value_error(std::string(kSvdNotConverged)));

  std::vector<Value> sigma;
  for (const Value& column : U) {
    QV_TRY(length_u, la_compute_vector_norm(column));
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
  return py::make_tuple(
      {py::make_list(std::move(W)), py::make_list(std::move(S)), py::make_list(std::move(V_ordered))});
}

}  // namespace qv::la
