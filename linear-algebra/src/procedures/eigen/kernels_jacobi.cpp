// Cyclic Jacobi iteration. Each pass measures the strict upper triangle, stops when it is 0 or
// negligible against the input's Frobenius norm (on a graded matrix: when every entry is negligible
// against its own pair of diagonal entries), and otherwise sweeps every pair in row-cyclic order
// with a full column, row and vector rotation. The rotated entries a[p][q] are not forced to 0 and
// the diagonal changes only through the rotations: the results are those of the plain formulas,
// bit for bit, which the eigen capabilities' documented outputs depend on.
#include "procedures/eigen/kernels_jacobi.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "libm/libm.hpp"
#include "reading/kernels_access.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/kernels_float.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/error.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::counted_add;
using kernel_access::counted_sub;
using kernel_access::entry;
using kernel_access::set_entry;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// Passes before giving up: cyclic Jacobi converges quadratically once the rotations take hold, so
// a handful of passes is the norm and reaching 100 means the input cannot converge (a NaN entry).
constexpr int kMaxPasses = 100;
// The measure is negligible below this fraction of the input's Frobenius norm. It lies below the
// float epsilon, so the iteration runs on until the off-diagonal part is lost in rounding.
constexpr double kRelativeThreshold = 1e-17;
// On a graded matrix an entry is negligible below this fraction of sqrt(|a_pp| |a_qq|): rotating it
// away would move a_pp and a_qq by a relative 1e-34, and leaving it moves each eigenvalue by at most
// about 1e-17 of its own size times the condition of the scaled matrix.
constexpr double kGradedThreshold = 1e-17;
// What the matrix left by the last pass may keep: about 50 units in the last place of the norm.
constexpr double kPassLimitThreshold = 1e-14;

// A new List of new row Lists of float(entry), in A's order.
PyResult float_copy(const Value& A) {
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> copy;
  while (auto row = py::py_iter_next(*rows)) {
    auto entries = py::py_iter(*row);
    if (!entries) return std::unexpected(entries.error());
    std::vector<Value> floats;
    while (auto x = py::py_iter_next(*entries)) {
      auto converted = py::py_float(*x);
      if (!converted) return converted;
      floats.push_back(std::move(*converted));
    }
    copy.push_back(py::make_list(std::move(floats)));
  }
  return py::make_list(std::move(copy));
}

// sqrt(fsum(a[p][q] ** 2 for p < q)): the upper triangle alone, not both off-diagonal triangles.
PyResult off_diagonal_measure(const Value& a, std::int64_t n) {
  const Value two = Value::int64(2);
  std::vector<Value> squares;
  for (std::int64_t p = 0; p < n; ++p) {
    auto first_q = counted_add(p, 1);
    if (!first_q) return std::unexpected(first_q.error());
    for (std::int64_t q = *first_q; q < n; ++q) {
      auto x = entry(a, p, q);
      if (!x) return x;
      auto square = py::py_pow(*x, two);
      if (!square) return square;
      squares.push_back(std::move(*square));
    }
  }
  auto sum = pymath::py_fsum(py::make_list(std::move(squares)));
  if (!sum) return sum;
  return pymath::pymath_call("sqrt", *sum);
}

// off == 0, or else off <= 1e-17 * norm; a NaN on either side of the second test makes it false.
PyResultOf<bool> has_converged(const Value& off, const Value& norm) {
  if (py::py_eq(off, Value::int64(0))) return true;
  auto threshold = py::py_mul(Value::float64(kRelativeThreshold), norm);
  if (!threshold) return std::unexpected(threshold.error());
  return py::py_le(off, *threshold);
}

// Every strict upper entry 0 or within 1e-17 sqrt(|a_pp|) sqrt(|a_qq|) (the two roots apart, so
// that no product of far-apart diagonal entries underflows or overflows); a NaN makes it false.
PyResultOf<bool> has_converged_relatively(const Value& a, std::int64_t n) {
  for (std::int64_t p = 0; p < n; ++p) {
    QV_TRY(app, entry(a, p, p));
    QV_TRY(dp, py::py_as_f64(app));
    for (std::int64_t q = p + 1; q < n; ++q) {
      QV_TRY(apq, entry(a, p, q));
      QV_TRY(x, py::py_as_f64(apq));
      if (x == 0.0) continue;
      QV_TRY(aqq, entry(a, q, q));
      QV_TRY(dq, py::py_as_f64(aqq));
      const double bound = kGradedThreshold * libm::libm_sqrt(std::fabs(dp)) * libm::libm_sqrt(std::fabs(dq));
      if (!(std::fabs(x) <= bound)) return false;
    }
  }
  return true;
}

// (x, y) = (m[xr][xc], m[yr][yc]); m[xr][xc] = c*x - s*y; then m[yr][yc] = s*x + c*y.
PyResultOf<void> rotate_pair(const Value& m, std::int64_t xr, std::int64_t xc, std::int64_t yr, std::int64_t yc,
                             const Value& c, const Value& s) {
  auto x = entry(m, xr, xc);
  if (!x) return std::unexpected(x.error());
  auto y = entry(m, yr, yc);
  if (!y) return std::unexpected(y.error());
  auto cx = py::py_mul(c, *x);
  if (!cx) return std::unexpected(cx.error());
  auto sy = py::py_mul(s, *y);
  if (!sy) return std::unexpected(sy.error());
  auto new_x = py::py_sub(*cx, *sy);
  if (!new_x) return std::unexpected(new_x.error());
  if (auto done = set_entry(m, xr, xc, std::move(*new_x)); !done) return done;
  auto sx = py::py_mul(s, *x);
  if (!sx) return std::unexpected(sx.error());
  auto cy = py::py_mul(c, *y);
  if (!cy) return std::unexpected(cy.error());
  auto new_y = py::py_add(*sx, *cy);
  if (!new_y) return std::unexpected(new_y.error());
  return set_entry(m, yr, yc, std::move(*new_y));
}

// One plane rotation for the pair (p, q): a becomes J^T a J (columns first, then rows), V becomes V J.
PyResultOf<void> rotate(const Value& a, const Value& V, std::int64_t n, std::int64_t p, std::int64_t q) {
  auto apq = entry(a, p, q);
  if (!apq) return std::unexpected(apq.error());
  // 0.0 and -0.0 alike: nothing to annihilate.
  if (py::py_eq(*apq, Value::int64(0))) return {};
  auto aqq = entry(a, q, q);
  if (!aqq) return std::unexpected(aqq.error());
  auto app = entry(a, p, p);
  if (!app) return std::unexpected(app.error());
  auto numerator = py::py_sub(*aqq, *app);
  if (!numerator) return std::unexpected(numerator.error());
  auto denominator = py::py_mul(Value::int64(2), *apq);
  if (!denominator) return std::unexpected(denominator.error());
  auto theta = py::py_truediv(*numerator, *denominator);
  if (!theta) return std::unexpected(theta.error());
  // The root of smaller magnitude of t^2 + 2 theta t - 1 = 0; the sign of a zero theta decides t.
  const Value one = Value::float64(1.0);
  auto sign = pymath::py_copysign(one, *theta);
  if (!sign) return std::unexpected(sign.error());
  auto magnitude = py::py_abs(*theta);
  if (!magnitude) return std::unexpected(magnitude.error());
  auto length = pymath::py_hypot(one, *theta);
  if (!length) return std::unexpected(length.error());
  auto t_denominator = py::py_add(*magnitude, *length);
  if (!t_denominator) return std::unexpected(t_denominator.error());
  auto t = py::py_truediv(*sign, *t_denominator);
  if (!t) return std::unexpected(t.error());
  auto t_length = pymath::py_hypot(one, *t);
  if (!t_length) return std::unexpected(t_length.error());
  auto c = py::py_truediv(Value::int64(1), *t_length);
  if (!c) return std::unexpected(c.error());
  auto s = py::py_mul(*t, *c);
  if (!s) return std::unexpected(s.error());
  for (std::int64_t k = 0; k < n; ++k)
    if (auto done = rotate_pair(a, k, p, k, q, *c, *s); !done) return done;
  for (std::int64_t k = 0; k < n; ++k)
    if (auto done = rotate_pair(a, p, k, q, k, *c, *s); !done) return done;
  for (std::int64_t k = 0; k < n; ++k)
    if (auto done = rotate_pair(V, k, p, k, q, *c, *s); !done) return done;
  return {};
}

// Every pair p < q in row-cyclic order; each rotation reads the entries as the earlier ones left them.
PyResultOf<void> sweep(const Value& a, const Value& V, std::int64_t n) {
  auto last_p = counted_sub(n, 1);
  if (!last_p) return std::unexpected(last_p.error());
  for (std::int64_t p = 0; p < *last_p; ++p) {
    auto first_q = counted_add(p, 1);
    if (!first_q) return std::unexpected(first_q.error());
    for (std::int64_t q = *first_q; q < n; ++q)
      if (auto done = rotate(a, V, n, p, q); !done) return done;
  }
  return {};
}

PyResult eigen_pair(const Value& a, const Value& V, std::int64_t n) {
  std::vector<Value> eigenvalues;
  for (std::int64_t i = 0; i < n; ++i) {
    auto diagonal = entry(a, i, i);
    if (!diagonal) return diagonal;
    eigenvalues.push_back(std::move(*diagonal));
  }
  return py::make_tuple({py::make_list(std::move(eigenvalues)), V});
}

}  // namespace

PyResultOf<bool> la_has_graded_diagonal(const Value& A) {
  QV_TRY(rows, py::py_iter_collect(A));
  int low = 0, high = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QV_TRY(x, py::py_getitem(rows[i], Value::int64(static_cast<std::int64_t>(i))));
    QV_TRY(f, py::py_float(x));
    QV_TRY(d, py::py_as_f64(f));
    if (d == 0.0 || !std::isfinite(d)) return false;
    const int exponent = la_binary_exponent(d);
    low = i == 0 ? exponent : std::min(low, exponent);
    high = i == 0 ? exponent : std::max(high, exponent);
  }
  return high - low > kGradedSpread;
}

PyResult la_diagonalize_symmetric(const Value& A) {
  auto size = py::py_len(A);
  if (!size) return size;
  auto n = py::py_as_i64(*size);
  if (!n) return std::unexpected(n.error());
  auto a = float_copy(A);
  if (!a) return a;
  auto V = la_make_identity(*size);
  if (!V) return V;
  // Decided once, on the input: a graded matrix runs on until each entry is small against its own
  // diagonal pair, as the normwise stop would drop entries that still decide the small eigenvalues.
  // Its test squares nothing, so a graded matrix may span the whole float range, unscaled.
  QV_TRY(graded, la_has_graded_diagonal(*a));
  if (graded) {
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      QV_TRY(converged, has_converged_relatively(*a, *n));
      if (converged) return eigen_pair(*a, *V, *n);
      QV_TRY_VOID(sweep(*a, *V, *n));
    }
    QV_TRY(converged, has_converged_relatively(*a, *n));
    if (converged) return eigen_pair(*a, *V, *n);
  }
  auto norm = la_compute_frobenius_norm(*a);
  if (!norm) return norm;
  for (int pass = 0; !graded && pass < kMaxPasses; ++pass) {
    QV_TRY(off, off_diagonal_measure(*a, *n));
    QV_TRY(converged, has_converged(off, *norm));
    if (converged) return eigen_pair(*a, *V, *n);
    QV_TRY_VOID(sweep(*a, *V, *n));
  }
  // Clustered eigenvalues can leave the off-diagonal part hovering just above the strict test,
  // rotation after rotation; the matrix the last pass leaves is accepted when that part is within
  // 1e-14 of the norm (every caller's check still verifies the result).
  QV_TRY(off, off_diagonal_measure(*a, *n));
  QV_TRY(converged, has_converged(off, *norm));
  QV_TRY(limit, py::py_mul(Value::float64(kPassLimitThreshold), *norm));
  QV_TRY(close_enough, py::py_le(off, limit));
  if (converged || close_enough) return eigen_pair(*a, *V, *n);
  return std::unexpected(py::value_error(std::string(kJacobiNotConverged)));
}

}  // namespace qv::la
