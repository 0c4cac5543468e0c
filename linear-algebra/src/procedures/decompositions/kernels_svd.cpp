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
// there and comes out as 0.0. Where the relative accuracy of the smallest singular
// value matters (a condition number, a polar factor, both only of nonsingular matrices, where no
// column ever gets that small unless sigma_min itself is), such a column is rotated and measured
// from its pair lifted by a power of two, which leaves the rotation unchanged; only a column below
// 2^-1000 of its partner is left alone, since its rotation angle is no longer safely representable.
//
// A matrix whose entries lie far apart in scale (a nonzero entry below 2^-100 of the largest) cannot
// safely share one power of two: scaled to its largest entry, a column near 1e-300 beside one near 1e300
// is 0.0, and one near 1e-170 beside one near 1 has squares that vanish, so a nonsingular matrix came
// out with a smallest singular value of 0.0. Such a matrix is decomposed with every working column
// kept as 2^f times entries whose largest lies in [1/2, 1), f renewed after each rotation (exact), as
// the reference one-sided Jacobi keeps its column scales apart from the columns. A pair is judged by
// the cosine of its angle, the inner product of the two scaled columns over their norms, and the
// rotation is formed from that cosine and the ratio r of the two lengths, zeta = (r - 1/r) / (2 cos),
// never from the squared lengths; each column's update is written in its own scale, with the
// sine multiplied by the power of two between the scales. Where the scales lie more than 2^500
// apart, t = 1 / (2 zeta) is cos / r to working precision and c is 1. For A = B D, D diagonal, every
// singular value then keeps the relative accuracy that cond(B) allows, at any spread of D, and the
// lengths are handed out with their own exponents. This is done on plain doubles, a step counted per
// entry read or written, and the same bits wherever it runs.

#include "procedures/decompositions/kernels_svd.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "engine/outcome.hpp"
#include "libm/libm.hpp"
#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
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

using float_range::kSmallestNormal;
// A squared length at least this far above the subnormal range carries the squares of its main
// entries at full precision; below it the pair is judged from lengths computed with a scale.
constexpr double kSquaredLengthFloor = float_range::power(-float_range::kSquaredLengthBand);
// A column whose length is below this fraction of its partner's is left alone: the rotation that
// would remove its component along the partner has a tangent near the bottom of the normal range, and
// the condition numbers that such a column stands for (above 1e300) are beyond the answers' range.
constexpr double kNegligibleRatio = float_range::power(-float_range::kEdgeBand);
// A working column shorter than this is measured lifted by a power of two (column_length).
constexpr double kColumnLiftFloor = float_range::power(-float_range::kColumnLiftBand);
// Beyond this |zeta| the tangent 1 / (|zeta| + hypot(1, zeta)) is 1 / (2 zeta) to working precision,
// and is formed as gamma / (beta - alpha): zeta itself may overflow for a tiny column. A threshold of
// the method's precision, not of the float range.
constexpr double kLargeZeta = 0x1p100;

// A new List of the Float entries of `column` times 2^shift (exact: a power of two).
Value shifted(const Value& column, int shift) {
  std::vector<Value> out;
  for (const Value& x : py::seq_record(column).items)
    out.push_back(Value::float64(la_times_power_of_two(x.float_value(), shift)));
  return py::make_list(std::move(out));
}

// The Euclidean length of a working column. While it is at least 2^-480 the squares of the entries
// that make it up are normal doubles and the plain fsum of squares is the length; below that they
// lose bits or vanish, and the length is taken of the column lifted by a power of two.
PyResult column_length(const Value& column) {
  QV_TRY(plain, la_compute_vector_norm(column));
  const double r = plain.float_value();
  if (!(r < kColumnLiftFloor)) return plain;
  double largest = 0.0;
  for (const Value& x : py::seq_record(column).items) largest = std::fmax(largest, std::fabs(x.float_value()));
  if (largest == 0.0 || !std::isfinite(largest)) return plain;
  const int e = la_binary_exponent(largest);
  QV_TRY(lifted, la_compute_vector_norm(shifted(column, -e)));
  return Value::float64(la_times_power_of_two(lifted.float_value(), e));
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
  if (finite && g != 0.0 && a >= kSmallestNormal && b >= kSmallestNormal && a * b < kSmallestNormal &&
      !(resolve_tiny_columns && (a < kSquaredLengthFloor || b < kSquaredLengthFloor))) {
    const double bound = tau.float_value() * std::sqrt(a) * std::sqrt(b);
    if (std::fabs(g) <= bound) return Rotation{};
    QV_TRY(cs, rotation(alpha, beta, gamma));
    return Rotation{std::move(cs)};
  }
  const bool in_range = a >= kSquaredLengthFloor && b >= kSquaredLengthFloor && a * b >= kSmallestNormal;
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
  const int k = la_binary_exponent(larger);
  const Value sp = shifted(up, -k), sq = shifted(uq, -k);
  QV_TRY(alpha_k, la_dot_product(sp, sp));
  QV_TRY(beta_k, la_dot_product(sq, sq));
  QV_TRY(gamma_k, la_dot_product(sp, sq));
  const double bound = tau.float_value() * la_times_power_of_two(np, -k) * la_times_power_of_two(nq, -k);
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

// ---- columns far apart in scale -------------------------------------------------------------

// A nonzero entry below this fraction of the largest sends the matrix to the per-column sweeps.
// Scaled on both sides by a spread s, a matrix can have sigma_min near s^2 sigma_max: from s = 2^-268
// on, a rotated column's residue then has squares below the floats and came out as 0.0 at the shared
// scale. From 2^-100 on, the values are also judged by their product against the exact determinant
// (la_sigma_product_holds), which sees one that is lost where no order of sweeps keeps them all. A
// matrix of entries within 2^100 of each other is decomposed at the one shared scale. (The method's own
// choice of where to start, not a float-range band.)
constexpr double kSpreadForColumnScales = 0x1p-100;
// Scales further apart than this give a |zeta| beyond 2^500: t = cos / r and c = 1 to working
// precision, and r itself, formed directly, might overflow. A gap between two columns' scales, as
// the rotation's own formula needs it, not a band of the float range.
constexpr int kDirectScaleGap = 500;

// A working column: 2^exponent times `entries`, whose largest magnitude lies in [1/2, 1), and the
// Euclidean length of `entries` (0.0, with exponent 0, for a zero column).
struct ScaledColumn {
  std::vector<double> entries;
  int exponent = 0;
  double norm = 0.0;
};

PyResultOf<double> fsum_doubles(std::span<const double> terms) {
  if (!py::work_step_many(terms.size())) return std::unexpected(py::work_limit_error());
  auto sum = pymath::pymath_fsum_doubles(terms);
  if (!sum) return std::unexpected(sum.error());
  return *sum;
}

// Brings the column's largest entry back into [1/2, 1) and measures it again; the entries below
// 2^-537 of the largest, whose squares underflow, change the length by less than 2^-1000 of it.
PyResultOf<void> renormalise(ScaledColumn& column) {
  double largest = 0.0;
  for (double x : column.entries) largest = std::fmax(largest, std::fabs(x));
  if (largest == 0.0) {
    column.exponent = 0;
    column.norm = 0.0;
    return {};
  }
  const int e = la_binary_exponent(largest);
  for (double& x : column.entries) x = la_times_power_of_two(x, -e);
  column.exponent += e;
  std::vector<double> squares;
  squares.reserve(column.entries.size());
  for (double x : column.entries) squares.push_back(x * x);
  QV_TRY(sum, fsum_doubles(squares));
  column.norm = libm::libm_sqrt(sum);
  return {};
}

// The rotation of the pair (p, q) in the per-column form: c, the sine s for the right vectors, and
// the sine in each column's own scale, s 2^(fq - fp) for p's update and s 2^(fp - fq) for q's.
struct ScaledRotation {
  double c = 1.0, s = 0.0, s_for_p = 0.0, s_for_q = 0.0;
};

// The rotation that makes p and q orthogonal, or nothing when they already are to working
// precision (|cos| <= tau) or one of them is zero.
PyResultOf<std::optional<ScaledRotation>> scaled_pair_rotation(const ScaledColumn& p, const ScaledColumn& q,
                                                               double tau) {
  using Rotation = std::optional<ScaledRotation>;
  if (p.norm == 0.0 || q.norm == 0.0) return Rotation{};
  std::vector<double> products(p.entries.size());
  for (std::size_t i = 0; i < products.size(); ++i) products[i] = p.entries[i] * q.entries[i];
  QV_TRY(inner, fsum_doubles(products));
  const double cosine = inner / (p.norm * q.norm);
  if (inner == 0.0 || !(std::fabs(cosine) > tau)) return Rotation{};
  const int gap = q.exponent - p.exponent;
  ScaledRotation rotation;
  if (gap > kDirectScaleGap) {
    rotation.s_for_p = cosine * (p.norm / q.norm);
    rotation.s = la_times_power_of_two(rotation.s_for_p, -gap);
    rotation.s_for_q = la_times_power_of_two(rotation.s_for_p, -2 * gap);
    return Rotation{rotation};
  }
  if (gap < -kDirectScaleGap) {
    rotation.s_for_q = -cosine * (q.norm / p.norm);
    rotation.s = la_times_power_of_two(rotation.s_for_q, gap);
    rotation.s_for_p = la_times_power_of_two(rotation.s_for_q, 2 * gap);
    return Rotation{rotation};
  }
  const double r = la_times_power_of_two(q.norm / p.norm, gap);
  const double zeta = (r - 1.0 / r) / (2.0 * cosine);
  const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + libm::libm_hypot(1.0, zeta));
  rotation.c = 1.0 / libm::libm_hypot(1.0, t);
  rotation.s = rotation.c * t;
  rotation.s_for_p = la_times_power_of_two(rotation.s, gap);
  rotation.s_for_q = la_times_power_of_two(rotation.s, -gap);
  return Rotation{rotation};
}

// (c x - s y, s x + c y) entry by entry, with the sines given per result.
void rotate_doubles(std::vector<double>& x, std::vector<double>& y, double c, double s_for_x, double s_for_y) {
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double new_x = c * x[k] - s_for_x * y[k];
    const double new_y = s_for_y * x[k] + c * y[k];
    x[k] = new_x;
    y[k] = new_y;
  }
}

// The sweeps on columns each kept at its own scale: the lengths as (fraction, exponent), the unit
// columns and the right vectors, in column order.
struct ColumnScaledResult {
  std::vector<ScaledColumn> U;
  std::vector<std::vector<double>> V;
};

PyResultOf<ColumnScaledResult> column_scaled_sweeps(const std::vector<std::vector<double>>& columns, double tau) {
  const std::size_t n = columns.size();
  ColumnScaledResult result;
  for (std::size_t j = 0; j < n; ++j) {
    result.U.push_back(ScaledColumn{columns[j], 0, 0.0});
    QV_TRY_VOID(renormalise(result.U.back()));
    std::vector<double> unit(n, 0.0);
    unit[j] = 1.0;
    result.V.push_back(std::move(unit));
  }
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool rotated = false;
    for (std::size_t p = 0; p + 1 < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        QV_TRY(rotation, scaled_pair_rotation(result.U[p], result.U[q], tau));
        if (!rotation) continue;
        rotated = true;
        if (!py::work_step_many(2 * (result.U[p].entries.size() + n))) return std::unexpected(py::work_limit_error());
        rotate_doubles(result.U[p].entries, result.U[q].entries, rotation->c, rotation->s_for_p, rotation->s_for_q);
        rotate_doubles(result.V[p], result.V[q], rotation->c, rotation->s, rotation->s);
        QV_TRY_VOID(renormalise(result.U[p]));
        QV_TRY_VOID(renormalise(result.U[q]));
      }
    if (!rotated) return result;
  }
  return std::unexpected(py::value_error(std::string(kSvdNotConverged)));
}

// The SVD of the columns by column_scaled_sweeps, in the form la_jacobi_svd_scaled returns: ordered
// by descending length, stably, S at the shared `exponent`.
PyResultOf<ScaledSvd> column_scaled_svd(const std::vector<std::vector<double>>& columns, std::size_t m, int exponent,
                                        double tau) {
  QV_TRY(swept, column_scaled_sweeps(columns, tau));
  std::vector<ScaledDouble> lengths;
  for (const ScaledColumn& column : swept.U) {
    if (column.norm == 0.0) {
      lengths.push_back({0.0, 0});
      continue;
    }
    const auto [fraction, e] = la_fraction_and_exponent(column.norm);
    lengths.push_back({fraction, e + column.exponent});
  }
  // Longer first: a larger exponent, or the same one and a larger fraction; zeros last.
  auto longer = [&lengths](std::size_t a, std::size_t b) {
    const auto &x = lengths[a], &y = lengths[b];
    if (x.fraction == 0.0 || y.fraction == 0.0) return y.fraction == 0.0 && x.fraction != 0.0;
    return x.exponent != y.exponent ? x.exponent > y.exponent : x.fraction > y.fraction;
  };
  std::vector<std::size_t> order(columns.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), longer);
  ScaledSvd svd;
  svd.exponent = exponent;
  svd.column_scales = true;
  std::vector<Value> W, S, V;
  for (std::size_t k : order) {
    const ScaledColumn& column = swept.U[k];
    std::vector<Value> left;
    for (std::size_t i = 0; i < m; ++i)
      left.push_back(Value::float64(column.norm == 0.0 ? 0.0 : column.entries[i] / column.norm));
    W.push_back(py::make_list(std::move(left)));
    S.push_back(Value::float64(la_times_power_of_two(lengths[k].fraction, lengths[k].exponent - exponent)));
    std::vector<Value> right;
    for (double x : swept.V[k]) right.push_back(Value::float64(x));
    V.push_back(py::make_list(std::move(right)));
    svd.sigma.push_back(lengths[k]);
  }
  svd.W = py::make_list(std::move(W));
  svd.S = py::make_list(std::move(S));
  svd.V = py::make_list(std::move(V));
  return svd;
}

// Whether some nonzero entry lies below kSpreadForColumnScales of the largest.
bool spread_apart(const std::vector<std::vector<double>>& columns, double largest) {
  for (const auto& column : columns)
    for (double x : column)
      if (x != 0.0 && std::fabs(x) < kSpreadForColumnScales * largest) return true;
  return false;
}

}  // namespace

bool la_svd_column_scales(const Value& M) {
  if (!M.is(py::ValueKind::List) && !M.is(py::ValueKind::Tuple)) return false;
  std::vector<std::vector<double>> rows;
  double largest = 0.0;
  for (const Value& row : py::seq_record(M).items) {
    if (!row.is(py::ValueKind::List) && !row.is(py::ValueKind::Tuple)) return false;
    rows.emplace_back();
    for (const Value& x : py::seq_record(row).items) {
      auto d = py::py_as_f64(x);
      if (!d || !std::isfinite(*d)) return false;
      largest = std::fmax(largest, std::fabs(*d));
      rows.back().push_back(*d);
    }
  }
  return largest > 0.0 && spread_apart(rows, largest);
}

double la_sigma_value(const ScaledDouble& sigma) { return la_times_power_of_two(sigma.fraction, sigma.exponent); }

PyResultOf<bool> la_sigma_product_holds(const ScaledSvd& svd, const Value& gram_determinant) {
  if (!svd.column_scales || py::py_eq(gram_determinant, Value::int64(0))) return true;
  Value product = py::make_fraction(py::Rational(1));
  int exponent = 0;
  for (const auto& [fraction, e] : svd.sigma) {
    const Value x = Value::float64(fraction);
    QV_TRY(exact, pyfrac::pyfrac_new(std::span<const Value>(&x, 1)));
    QV_TRY(square, py::py_mul(exact, exact));
    QV_TRY(next, py::py_mul(product, square));
    product = std::move(next);
    exponent += 2 * e;
  }
  QV_TRY(scaled, la_scaled_by_power_of_two(product, exponent));
  QV_TRY(difference, py::py_sub(scaled, gram_determinant));
  QV_TRY(relative, py::py_truediv(difference, gram_determinant));
  QV_TRY(magnitude, py::py_abs(relative));
  return py::py_le(magnitude, Value::float64(1e-6));
}

PyResultOf<ScaledSvd> la_jacobi_svd_scaled(const Value& A, bool resolve_tiny_columns, bool always_column_scales) {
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
  // A matrix with a NaN or an infinity is decomposed as it is, and fails to converge.
  const int exponent = finite && largest > 0.0 ? la_binary_exponent(largest) : 0;
  if (finite && largest > 0.0 && (always_column_scales || spread_apart(columns, largest))) {
    const double tau = std::fmax(1e-15, 2.3e-16 * static_cast<double>(m));
    return column_scaled_svd(columns, static_cast<std::size_t>(m), exponent, tau);
  }
  std::vector<Value> U;
  for (const auto& column : columns) {
    std::vector<Value> entries;
    for (double d : column) entries.push_back(Value::float64(la_times_power_of_two(d, -exponent)));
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
    QV_TRY(length_u, resolve_tiny_columns ? column_length(column) : la_compute_residue_norm(column));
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
  std::vector<ScaledDouble> exact;
  for (const Value& s : S) {
    const auto [fraction, e] = la_fraction_and_exponent(s.float_value());
    exact.push_back({fraction, fraction == 0.0 ? 0 : e + exponent});
  }
  return ScaledSvd{py::make_list(std::move(W)), py::make_list(std::move(S)), py::make_list(std::move(V_ordered)),
                   exponent, std::move(exact)};
}

PyResultOf<ScaledSvd> la_jacobi_svd_values(const Value& A, bool resolve_tiny_columns) {
  PyResultOf<ScaledSvd> swept = la_jacobi_svd_scaled(A, resolve_tiny_columns);
  if (swept || swept.error() != py::value_error(std::string(kSvdNotConverged))) return swept;
  QV_TRY(sigma, la_exact_sigma(A));
  double largest = 0.0;
  for (const Value& row : py::seq_record(A).items)
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(d, py::py_as_f64(x));
      largest = std::fmax(largest, std::fabs(d));
    }
  ScaledSvd svd;
  svd.exponent = largest > 0.0 ? la_binary_exponent(largest) : 0;
  std::vector<Value> S;
  for (const ScaledDouble& value : sigma)
    S.push_back(Value::float64(la_times_power_of_two(value.fraction, value.exponent - svd.exponent)));
  svd.S = py::make_list(std::move(S));
  svd.W = Value::none();
  svd.V = Value::none();
  svd.sigma = std::move(sigma);
  return svd;
}

PyResult la_jacobi_svd(const Value& A) {
  QV_TRY(svd, la_jacobi_svd_scaled(A));
  std::vector<Value> S;
  for (const auto& sigma : svd.sigma) S.push_back(Value::float64(la_sigma_value(sigma)));
  return py::make_tuple({svd.W, py::make_list(std::move(S)), svd.V});
}

}  // namespace qv::la
