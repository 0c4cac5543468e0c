// The general spectrum: the float QR's values where each is right relative to itself on the exact
// characteristic polynomial, else that polynomial's proved roots. The power sums that the check also
// measures see an eigenvalue only against |A|, and a QR value far below |A|, or of a multiple
// eigenvalue, can be wrong in its leading digits and still pass them.
#include "procedures/eigen/general_spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/eigen/eigen_exact_spectrum.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "reading/eigen_access.hpp"
#include "reading/kernels_access.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// A QR eigenvalue of the balanced matrix is kept when it passes this Newton step on the exact
// polynomial, relative to itself: it then lies within n 1e-12 of itself of an eigenvalue.
constexpr double kOwnTolerance = 1e-12;

// The doubles of the entries of the square A, row by row.
py::PyResultOf<std::vector<double>> float_entries(const Value& A) {
  std::vector<double> entries;
  QV_TRY(rows, py::py_iter_collect(A));
  for (const Value& row : rows) {
    QV_TRY(items, py::py_iter_collect(row));
    for (const Value& x : items) {
      QV_TRY(f, py::py_float(x));
      entries.push_back(f.float_value());
    }
  }
  return entries;
}

bool is_rebalanced(const BalancedMatrix& balanced) {
  return std::any_of(balanced.k.begin(), balanced.k.end(), [](int k) { return k != 0; });
}

// The eigenvalues (scaled by 2^-e of A's balancing) of A whose rows and columns that isolate an
// eigenvalue are split off first: those are A's diagonal entries, exact, and the QR runs on the rest,
// balanced anew, so that a triangular part is neither rounded nor balanced against its neighbours.
// Not in canonical form.
PyResult isolated_spectrum(const Value& A, const BalancedMatrix& balanced) {
  QV_TRY(entries, float_entries(A));
  QV_TRY(n, kernel_access::length(A));
  const auto size = static_cast<std::size_t>(n);
  const IsolatedEigenvalues split = la_isolate_eigenvalues(entries, size);
  if (split.isolated.empty()) return la_compute_eigenvalues_qr(balanced.matrix);
  std::vector<Value> values;
  for (std::size_t i : split.isolated)
    values.push_back(Value::float64(la_times_power_of_two(entries[i * size + i], -balanced.e)));
  if (!split.block.empty()) {
    std::vector<Value> rows;
    for (std::size_t i : split.block) {
      std::vector<Value> row;
      for (std::size_t j : split.block) row.push_back(Value::float64(entries[i * size + j]));
      rows.push_back(py::make_list(std::move(row)));
    }
    QV_TRY(block, la_balance_matrix(py::make_list(std::move(rows))));
    QV_TRY(eigs, la_compute_eigenvalues_qr(block.matrix));
    for (const Value& z : py::seq_record(eigs).items) {
      QV_TRY(rescaled, eigen_scaling::times_power_of_two(z, block.e - balanced.e));
      values.push_back(std::move(rescaled));
    }
  }
  return py::make_list(std::move(values));
}

// The spectrum with each real value moved to the root of p near it, to its last bit, where Newton's
// method with exact steps settles within kOwnTolerance of the value; the complex values and every
// other as they are.
PyResult with_refined_reals(const ExactPolynomial& p, const Value& spectrum) {
  std::vector<Value> values;
  for (const Value& z : py::seq_record(spectrum).items) {
    if (!z.is(py::ValueKind::Float)) {
      values.push_back(z);
      continue;
    }
    const double x = z.float_value();
    const std::optional<double> root = la_newton_refined_root(p, x);
    const bool near = root && std::fabs(*root - x) <= kOwnTolerance * std::fabs(x);
    values.push_back(near ? Value::float64(*root) : z);
  }
  return py::make_list(std::move(values));
}

// Whether the canonical spectrum (of A 2^-e) passes the count of its roots, clusters as a whole.
PyResultOf<bool> counts_right(const ExactCharacteristic& exact, const Value& spectrum, int e) {
  QV_TRY(answered, eigen_scaling::scaled_list(spectrum, e));
  const double counted = la_eigenvalue_counted_deviation(exact, answered, e);
  return counted >= 0.0 && counted <= kOwnTolerance;
}

}  // namespace

PyResult la_general_spectrum(const Value& A, const BalancedMatrix& balanced) {
  PyResult eigs = is_rebalanced(balanced) ? isolated_spectrum(A, balanced) : la_compute_eigenvalues_qr(balanced.matrix);
  if (!eigs && eigs.error().kind != py::PyErrorKind::Value) return eigs;
  QV_TRY(norm, la_compute_frobenius_norm(balanced.matrix));
  QV_TRY(exact, la_exact_characteristic(A, balanced.e));
  std::optional<Value> qr_spectrum;
  if (eigs) {
    PyResult separated = la_separate_with_real_count(*eigs, norm, exact);
    if (!separated && separated.error().kind != py::PyErrorKind::Value) return separated;
    if (separated) {
      const double deviation = la_eigenvalue_own_deviation(exact, *separated);
      if (deviation >= 0.0 && deviation <= kOwnTolerance) return separated;
      qr_spectrum = std::move(*separated);
    }
  }
  PyResultOf<std::vector<Value>> roots = la_exact_eigenvalues(exact);
  if (roots) return la_separate_with_real_count(py::make_list(std::move(*roots)), norm, exact);
  if (!qr_spectrum) return std::unexpected(roots.error());
  // No precision proves the roots one by one where two lie closer than any float tells apart (1 and
  // 1 + 1e-588, from entries 1e-300 beside 1e-12): the Newton step of such a pair is undefined, and
  // the QR's values are judged by counting instead, a cluster of them as a whole, each value
  // apart from the others first taken to its last bit.
  QV_TRY(refined, with_refined_reals(exact.p, *qr_spectrum));
  QV_TRY(canonical, la_separate_with_real_count(refined, norm, exact));
  QV_TRY(refined_right, counts_right(exact, canonical, balanced.e));
  if (refined_right) return canonical;
  QV_TRY(qr_right, counts_right(exact, *qr_spectrum, balanced.e));
  if (qr_right) return *qr_spectrum;
  return std::unexpected(roots.error());
}

PyResultOf<bool> la_spectrum_lost_below_floats(const Value& A, const Value& spectrum, int e) {
  if (e <= 0) return false;
  bool zero_claimed = false;
  for (const Value& z : py::seq_record(spectrum).items) {
    QV_TRY(c, eigen_access::complex_of(z));
    QV_TRY(re, py::py_real(c));
    QV_TRY(im, py::py_imag(c));
    for (const double part : {re.float_value(), im.float_value()})
      if (part != 0.0 && std::fabs(part) < float_range::kSmallestNormal) return true;
    zero_claimed = zero_claimed || (re.float_value() == 0.0 && im.float_value() == 0.0);
  }
  if (!zero_claimed) return false;
  QV_TRY(c, la_exact_characteristic_polynomial(A));
  return !c.empty() && !c[0].is_zero();
}

PyResultOf<std::optional<Value>> la_unscaled_exact_spectrum(const Value& A) {
  QV_TRY(exact, la_exact_characteristic(A, 0));
  PyResultOf<std::vector<Value>> roots = la_exact_eigenvalues(exact);
  if (!roots) return std::optional<Value>();
  QV_TRY(norm, la_compute_frobenius_norm(A));
  PyResult canonical = la_separate_with_real_count(py::make_list(std::move(*roots)), norm, exact);
  if (!canonical) {
    if (canonical.error().kind == py::PyErrorKind::Value) return std::optional<Value>();
    return std::unexpected(canonical.error());
  }
  QV_TRY(right, counts_right(exact, *canonical, 0));
  if (!right) return std::optional<Value>();
  return std::optional<Value>(std::move(*canonical));
}

}  // namespace qv::la
