// The QR eigenvalue algorithm. The iteration runs on a complex copy of the Hessenberg matrix, so a
// complex eigenvalue deflates on the diagonal like a real one and every deflation removes exactly one
// eigenvalue; there are no 2 x 2 blocks to split. Only the active block is kept up to date and no
// orthogonal factor is formed: the eigenvalues do not depend on the stale rows and columns. Every
// step is a runtime operator, so the spectrum is the same bits wherever it is computed.
#include "procedures/eigen/kernels_eigen_qr.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "procedures/eigen/conjugate_pairs.hpp"
#include "reading/eigen_access.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/methods.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using eigen_access::charge_step;
using eigen_access::complex_of;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using kernel_access::set_entry;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The deflation test: a subdiagonal entry is negligible against its two diagonal neighbours at this
// relative size (about the float epsilon), or below the absolute floor, which splits the matrix
// also where both neighbours are 0 and the relative test alone would never deflate.
constexpr double kDeflationTolerance = 2.2e-16;
constexpr double kDeflationFloor = 1e-300;
// A shift that leaves the block unchanged (the cyclic permutation's Wilkinson shift is 0) is broken
// by an exceptional shift every 11 steps without a deflation.
constexpr std::int64_t kExceptionalShiftPeriod = 11;
// Diagonal neighbours (or a neighbour and their difference) further apart than this factor, 2^-20,
// are graded: there the entry between them may still move the smaller one, and the product test
// decides.
constexpr double kGradedNeighbours = 0x1p-20;
// A discriminant below this fraction of its operands (2^-20) keeps fewer than 32 of its bits: it is
// formed again from the block's difference of diagonal entries.
constexpr double kCancellation = 0x1p-20;
// QR steps allowed per row; deflation normally takes two or three each.
constexpr std::int64_t kStepsPerRow = 200;

// ---- reduction to Hessenberg form --------------------------------------------------------------

// One reflection I - 2 v v^T applied to the entries H[start + i][line] (a column, from the left) or
// H[line][start + i] (a row, from the right), i over v: s = 2 fsum(the entries times v), then each
// entry minus s v[i]. The products are formed as the entry's side of the reflection writes them.
PyResultOf<void> reflect(const Value& H, const std::vector<Value>& v, std::int64_t line, std::int64_t start,
                         bool column) {
  const auto at = [&](std::size_t i) {
    const std::int64_t k = start + static_cast<std::int64_t>(i);
    return column ? std::pair{k, line} : std::pair{line, k};
  };
  std::vector<Value> products;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto [r, c] = at(i);
    QV_TRY(h, entry(H, r, c));
    QV_TRY(p, column ? py::py_mul(v[i], h) : py::py_mul(h, v[i]));
    products.push_back(std::move(p));
  }
  QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(products))));
  QV_TRY(s, py::py_mul(Value::int64(2), sum));
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto [r, c] = at(i);
    QV_TRY(h, entry(H, r, c));
    QV_TRY(sv, py::py_mul(s, v[i]));
    QV_TRY(updated, py::py_sub(h, sv));
    QV_TRY_VOID(set_entry(H, r, c, std::move(updated)));
  }
  return {};
}

// The Householder vector of column k below the diagonal, or nothing when the column needs none.
PyResultOf<std::vector<Value>> householder_vector(const Value& H, std::int64_t n, std::int64_t k) {
  std::vector<Value> x;
  for (std::int64_t i = k + 1; i < n; ++i) {
    QV_TRY(h, entry(H, i, k));
    x.push_back(std::move(h));
  }
  QV_TRY(alpha, la_compute_vector_norm(py::make_list(x)));
  if (py::py_eq(alpha, Value::int64(0))) return std::vector<Value>{};
  // The sign opposite to x[0]'s sign bit: no cancellation in x[0] - alpha.
  QV_TRY(signed_alpha, pymath::py_copysign(alpha, x[0]));
  QV_TRY(minus_alpha, py::py_neg(signed_alpha));
  std::vector<Value> v = x;
  QV_TRY(head, py::py_sub(v[0], minus_alpha));
  v[0] = std::move(head);
  QV_TRY(length_v, la_compute_vector_norm(py::make_list(v)));
  if (py::py_eq(length_v, Value::int64(0))) return std::vector<Value>{};
  for (Value& entry_v : v) {
    QV_TRY(unit, py::py_truediv(entry_v, length_v));
    entry_v = std::move(unit);
  }
  return v;
}

// ---- the QR step ---------------------------------------------------------------------------------

// |H[l][l-1]| is not negligible: above the relative tolerance of its neighbours and above the floor.
// Strict comparisons, so a NaN modulus counts as negligible. An entry small beside a huge diagonal
// neighbour may still decide the small one (in [[1e40, 3e20], [3e20, 10]] it moves 10 to 1): it is
// dropped only where its product with the superdiagonal entry is negligible too, against the diagonal
// entries and their difference (Ahues and Tisseur's test). Where the product is negligible, as it is
// wherever the neighbours are of a size, the entry deflates as the relative test alone has it.
PyResultOf<bool> subdiagonal_is_significant(const Value& H, std::int64_t l) {
  QV_TRY(sub, entry(H, l, l - 1));
  QV_TRY(sub_modulus, py::py_abs(sub));
  QV_TRY(here, entry(H, l, l));
  QV_TRY(here_modulus, py::py_abs(here));
  QV_TRY(before, entry(H, l - 1, l - 1));
  QV_TRY(before_modulus, py::py_abs(before));
  QV_TRY(neighbours, py::py_add(here_modulus, before_modulus));
  QV_TRY(threshold, py::py_mul(Value::float64(kDeflationTolerance), neighbours));
  QV_TRY(relative, py::py_lt(threshold, sub_modulus));
  QV_TRY(above_floor, py::py_lt(Value::float64(kDeflationFloor), sub_modulus));
  if (!above_floor) return false;
  if (relative) return true;
  // Every operand is a modulus here, so the test runs on their doubles; a NaN makes no comparison
  // true and leaves the entry negligible, as the relative test does.
  QV_TRY(super, entry(H, l - 1, l));
  QV_TRY(super_modulus, py::py_abs(super));
  QV_TRY(gap, py::py_sub(before, here));
  QV_TRY(gap_modulus, py::py_abs(gap));
  const double s_sub = sub_modulus.float_value(), s_super = super_modulus.float_value();
  const double s_here = here_modulus.float_value(), s_gap = gap_modulus.float_value();
  const double ab = std::max(s_sub, s_super), ba = std::min(s_sub, s_super);
  const double aa = std::max(s_here, s_gap), bb = std::min(s_here, s_gap);
  // Between neighbours of a size the relative test is already the product test's equal and decides
  // alone, so that an ordinary matrix deflates where the relative test has it.
  if (!(bb < kGradedNeighbours * aa)) return false;
  const double s = aa + ab;
  if (!(s > 0.0)) return false;
  const double coupling = ba * (ab / s);
  const double bound = std::max(kDeflationFloor, kDeflationTolerance * (bb * (aa / s)));
  return coupling > bound;
}

// Whether tr^2/4 - det lost more than 20 bits of its operands' digits: its modulus below
// kCancellation of the larger operand. A modulus beyond the floats, a NaN or an infinite part keeps
// the discriminant as it is, so that its square root reports that infinity or NaN itself.
bool cancels(const Value& radicand, const Value& quarter, const Value& det) {
  const PyResult size = py::py_abs(radicand);
  const PyResult quarter_size = py::py_abs(quarter);
  const PyResult det_size = py::py_abs(det);
  if (!size || !quarter_size || !det_size) return false;
  const double operands = std::max(quarter_size->float_value(), det_size->float_value());
  return size->float_value() < kCancellation * operands;
}

// |z - d| for the shift candidates: the Wilkinson shift is the one nearer the last diagonal entry.
Value la_shift_distance_key(Value d) {
  return py::make_function([d = std::move(d)](std::span<const Value> args) -> PyResult {
    QV_TRY(difference, py::py_sub(py::py_arg(args, 0), d));
    return py::py_abs(difference);
  });
}

// The eigenvalue of the trailing 2 x 2 block nearer to its last diagonal entry d (on a tie the first
// candidate, tr/2 + disc), or the exceptional shift d + |c| on every 11th step since a deflation.
PyResult shift_of_block(const Value& H, std::int64_t m, std::int64_t steps) {
  QV_TRY(a, entry(H, m - 1, m - 1));
  QV_TRY(b, entry(H, m - 1, m));
  QV_TRY(c, entry(H, m, m - 1));
  QV_TRY(d, entry(H, m, m));
  QV_TRY(tr, py::py_add(a, d));
  QV_TRY(ad, py::py_mul(a, d));
  QV_TRY(bc, py::py_mul(b, c));
  QV_TRY(det, py::py_sub(ad, bc));
  QV_TRY(tr2, py::py_mul(tr, tr));
  QV_TRY(quarter, py::py_truediv(tr2, Value::int64(4)));
  QV_TRY(radicand, py::py_sub(quarter, det));
  if (cancels(radicand, quarter, det)) {
    // ((a - d)/2)^2 + bc is the same discriminant without the cancellation: where tr^2/4 and det
    // agree in most of their digits ([[1, -1e-8], [1e-8, 1]]), their difference is rounding and
    // may come out real for a complex pair, which real shifts would never reach.
    QV_TRY(difference, py::py_sub(a, d));
    QV_TRY(half_difference, py::py_truediv(difference, Value::int64(2)));
    QV_TRY(square, py::py_mul(half_difference, half_difference));
    QV_TRY(sum, py::py_add(square, bc));
    radicand = std::move(sum);
  }
  QV_TRY(disc, pymath::py_cmath_sqrt(radicand));
  QV_TRY(half, py::py_truediv(tr, Value::int64(2)));
  QV_TRY(plus, py::py_add(half, disc));
  QV_TRY(minus, py::py_sub(half, disc));
  QV_TRY(mu, py::py_min_max_key(py::make_list({plus, minus}), la_shift_distance_key(d), false));
  if (steps != 0 && steps % kExceptionalShiftPeriod == 0) {
    QV_TRY(c_modulus, py::py_abs(c));
    return py::py_add(d, c_modulus);
  }
  return mu;
}

// H[i][i] += delta for i = l .. m.
PyResultOf<void> shift_diagonal(const Value& H, std::int64_t l, std::int64_t m, const Value& delta, bool add) {
  for (std::int64_t i = l; i <= m; ++i) {
    QV_TRY(h, entry(H, i, i));
    QV_TRY(shifted, add ? py::py_add(h, delta) : py::py_sub(h, delta));
    QV_TRY_VOID(set_entry(H, i, i, std::move(shifted)));
  }
  return {};
}

// (p, q) = (M[xr][xc], M[yr][yc]); M[xr][xc] = f(p, q), then M[yr][yc] = g(p, q).
template <class First, class Second>
PyResultOf<void> rotate_entries(const Value& H, std::int64_t xr, std::int64_t xc, std::int64_t yr, std::int64_t yc,
                                First first, Second second) {
  QV_TRY(p, entry(H, xr, xc));
  QV_TRY(q, entry(H, yr, yc));
  QV_TRY(new_p, first(p, q));
  QV_TRY(new_q, second(p, q));
  QV_TRY_VOID(set_entry(H, xr, xc, std::move(new_p)));
  return set_entry(H, yr, yc, std::move(new_q));
}

// a * b + c * d.
PyResult sum_of_products(const Value& a, const Value& b, const Value& c, const Value& d) {
  QV_TRY(ab, py::py_mul(a, b));
  QV_TRY(cd, py::py_mul(c, d));
  return py::py_add(ab, cd);
}

struct Rotation {
  Value gamma;
  Value sigma;
};

// The Givens rotation that zeroes H[k+1][k] under H[k][k], applied from the left to columns k .. m.
PyResultOf<Rotation> rotate_rows(const Value& H, std::int64_t k, std::int64_t m) {
  QV_TRY(x, entry(H, k, k));
  QV_TRY(y, entry(H, k + 1, k));
  QV_TRY(x_modulus, py::py_abs(x));
  QV_TRY(y_modulus, py::py_abs(y));
  QV_TRY(r, pymath::py_hypot(x_modulus, y_modulus));
  Rotation rotation{Value::complex(1.0, 0.0), Value::complex(0.0, 0.0)};
  // A NaN r is not 0 and divides like any other.
  if (!py::py_eq(r, Value::int64(0))) {
    QV_TRY(gamma, py::py_truediv(x, r));
    QV_TRY(sigma, py::py_truediv(y, r));
    rotation = {std::move(gamma), std::move(sigma)};
  }
  QV_TRY(gamma_bar, py::conjugate(rotation.gamma));
  QV_TRY(sigma_bar, py::conjugate(rotation.sigma));
  QV_TRY(minus_sigma, py::py_neg(rotation.sigma));
  for (std::int64_t j = k; j <= m; ++j) {
    QV_TRY_VOID(rotate_entries(
        H, k, j, k + 1, j, [&](const Value& p, const Value& q) { return sum_of_products(gamma_bar, p, sigma_bar, q); },
        [&](const Value& p, const Value& q) { return sum_of_products(minus_sigma, p, rotation.gamma, q); }));
  }
  return rotation;
}

// The rotation applied from the right to columns k and k + 1, rows l .. min(k + 2, m).
PyResultOf<void> rotate_columns(const Value& H, const Rotation& rotation, std::int64_t l, std::int64_t k,
                                std::int64_t m) {
  QV_TRY(gamma_bar, py::conjugate(rotation.gamma));
  QV_TRY(sigma_bar, py::conjugate(rotation.sigma));
  for (std::int64_t i = l; i <= std::min(k + 2, m); ++i) {
    QV_TRY_VOID(rotate_entries(
        H, i, k, i, k + 1,
        [&](const Value& p, const Value& q) { return sum_of_products(p, rotation.gamma, q, rotation.sigma); },
        [&](const Value& p, const Value& q) -> PyResult {
          QV_TRY(minus_p, py::py_neg(p));
          return sum_of_products(minus_p, sigma_bar, q, gamma_bar);
        }));
  }
  return {};
}

// One shifted step on the block l .. m: B - mu I = QR by Givens rotations, then RQ + mu I.
PyResultOf<void> qr_step(const Value& H, std::int64_t l, std::int64_t m, std::int64_t steps) {
  QV_TRY(mu, shift_of_block(H, m, steps));
  QV_TRY_VOID(shift_diagonal(H, l, m, mu, false));
  std::vector<Rotation> rotations;
  for (std::int64_t k = l; k < m; ++k) {
    QV_TRY(rotation, rotate_rows(H, k, m));
    rotations.push_back(std::move(rotation));
  }
  for (std::size_t t = 0; t < rotations.size(); ++t)
    QV_TRY_VOID(rotate_columns(H, rotations[t], l, l + static_cast<std::int64_t>(t), m));
  return shift_diagonal(H, l, m, mu, true);
}

// A new List of rows of complex(x) for the Float rows of M.
PyResult complex_copy(const Value& M) {
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(M).items) {
    std::vector<Value> entries;
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(z, complex_of(x));
      entries.push_back(std::move(z));
    }
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

}  // namespace

PyResult la_reduce_to_hessenberg(const Value& A) {
  QV_TRY(n, length(A));
  QV_TRY(H, la_convert_to_float(A));
  for (std::int64_t k = 0; k + 2 < n; ++k) {
    QV_TRY(v, householder_vector(H, n, k));
    // Neither a zero column nor a zero Householder vector is reflected, and its entries below the
    // subdiagonal are left as they are.
    if (v.empty()) continue;
    for (std::int64_t j = 0; j < n; ++j) QV_TRY_VOID(reflect(H, v, j, k + 1, true));
    for (std::int64_t i = 0; i < n; ++i) QV_TRY_VOID(reflect(H, v, i, k + 1, false));
    for (std::int64_t i = k + 2; i < n; ++i) QV_TRY_VOID(set_entry(H, i, k, Value::float64(0.0)));
  }
  return H;
}

PyResult la_compute_eigenvalues_qr(const Value& A) {
  QV_TRY(n, length(A));
  QV_TRY(hessenberg, la_reduce_to_hessenberg(A));
  QV_TRY(H, complex_copy(hessenberg));
  std::vector<Value> raw;
  std::int64_t m = n - 1;
  std::int64_t steps = 0;
  std::int64_t total = 0;
  const std::int64_t budget = kStepsPerRow * n;
  while (m >= 0) {
    if (m == 0) {
      QV_TRY(last, entry(H, 0, 0));
      raw.push_back(std::move(last));
      break;
    }
    std::int64_t l = m;
    while (l > 0) {
      QV_TRY(significant, subdiagonal_is_significant(H, l));
      if (!significant) break;
      QV_TRY_VOID(charge_step());
      --l;
    }
    if (l == m) {
      QV_TRY(converged, entry(H, m, m));
      raw.push_back(std::move(converged));
      QV_TRY_VOID(charge_step());
      --m;
      steps = 0;
      continue;
    }
    QV_TRY_VOID(qr_step(H, l, m, steps));
    QV_TRY_VOID(charge_step());
    QV_TRY_VOID(charge_step());
    ++steps;
    ++total;
    if (budget < total) return std::unexpected(py::value_error(std::string(kQrNotConverged)));
  }
  QV_TRY(norm, la_compute_frobenius_norm(A));
  return la_separate_conjugate_pairs(py::make_list(std::move(raw)), norm);
}

}  // namespace qv::la
