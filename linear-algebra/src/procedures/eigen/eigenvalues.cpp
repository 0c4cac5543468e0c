// The floating-point eigenvalue capabilities, each compute beside its check: the general spectrum by
// the QR algorithm, the symmetric eigenvalues and eigenvectors by cyclic Jacobi rotations, and one
// extreme eigenpair by power or inverse iteration. Ill-posed eigenvector problems are refused rather
// than answered arbitrarily: a repeated eigenvalue, or no single real extreme eigenvalue.
#include "procedures/eigen/eigenvalues.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "reading/eigen_access.hpp"
#include "procedures/eigen/eigen_checks.hpp"
#include "procedures/eigen/eigenpair_forward.hpp"
#include "procedures/eigen/eigen_exact_spectrum.hpp"
#include "procedures/eigen/eigen_graded_check.hpp"
#include "procedures/eigen/eigen_refusals.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "procedures/eigen/general_spectrum.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/eigen/kernels_eigen_balance.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "procedures/eigen/kernels_eigenpair.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/eigen/kernels_jacobi.hpp"
#include "procedures/eigen/kernels_lu_solver.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "exact/exact_reading.hpp"
#include "exact/symmetric_eigenvector_zeros.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using eigen_access::at_least_one;
using eigen_access::complex_of;
using eigen_access::extreme_of;
using eigen_access::modulus;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using matrix_access::lookup;
using matrix_access::refuse;
using py::PyResult;
using py::Value;

// Two eigenvalues this close, relative to max(1, largest magnitude), count as one repeated eigenvalue.
constexpr double kRepeatedGap = 1e-8;

// A read as a square matrix of at most MAX_DIM rows, entries unconverted.
PyResult read_square(const Value& A) {
  QV_TRY(limit, la_get_max_dim());
  return matrix_access::read_matrix(A, "A", true, limit);
}

// The largest abs(complex(z)) over `values`.
PyResult largest_modulus(const Value& values) {
  std::vector<Value> moduli;
  for (const Value& z : py::seq_record(values).items) {
    QV_TRY(size, modulus(z));
    moduli.push_back(std::move(size));
  }
  const Value all[] = {py::make_list(std::move(moduli))};
  return py::py_min_max(all, true);
}

// The spectrum of A 2^-e as general_eigenvalues answers it: each complex value as it is, each real
// one as its Float, all scaled back by 2^e.
PyResult answered_spectrum(const Value& spectrum, int e) {
  std::vector<Value> eigenvalues;
  for (const Value& z : py::seq_record(spectrum).items) {
    if (z.is(py::ValueKind::Complex)) {
      eigenvalues.push_back(z);
      continue;
    }
    QV_TRY(real, py::py_float(z));
    eigenvalues.push_back(std::move(real));
  }
  return eigen_scaling::unscaled_answers(py::make_list(std::move(eigenvalues)), e, "eigenvalues");
}

// How many of the answered values are 0, real or complex.
std::size_t answered_zeros(const Value& values) {
  std::size_t zeros = 0;
  for (const Value& z : py::seq_record(values).items) {
    const bool zero = z.is(py::ValueKind::Complex) ? z.re() == 0.0 && z.im() == 0.0
                                                  : z.is(py::ValueKind::Float) && z.float_value() == 0.0;
    zeros += zero ? 1 : 0;
  }
  return zeros;
}

// Whether `values` already equals its ascending sort, element by element.
py::PyResultOf<bool> is_ascending(const Value& values) {
  QV_TRY(ascending, py::py_sorted(values, false));
  QV_TRY(items, py::py_iter_collect(values));
  return py::py_eq(ascending, py::make_list(std::move(items)));
}

// The claim is already canonical: separating it again changes no value (both parts compared exactly).
py::PyResultOf<bool> is_canonical(const Value& claimed, const Value& scale, ExactCharacteristic& exact) {
  PyResult separated = la_separate_with_real_count(claimed, scale, exact);
  if (!separated) {
    if (separated.error().kind == py::PyErrorKind::Value) return false;
    return std::unexpected(separated.error());
  }
  QV_TRY(claims, py::py_iter_collect(claimed));
  const auto& canonical = py::seq_record(*separated).items;
  for (std::size_t i = 0; i < claims.size() && i < canonical.size(); ++i) {
    QV_TRY(a, complex_of(canonical[i]));
    QV_TRY(b, complex_of(claims[i]));
    if (!py::py_eq(a, b)) return false;
  }
  return true;
}

// Column k of V as a unit vector with its sign fixed.
PyResult unit_eigenvector(const Value& V, std::int64_t n, std::int64_t k) {
  std::vector<Value> column;
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(v, entry(V, i, k));
    column.push_back(std::move(v));
  }
  QV_TRY(size, la_compute_vector_norm(py::make_list(column)));
  std::vector<Value> unit;
  for (const Value& x : column) {
    QV_TRY(scaled, py::py_truediv(x, size));
    unit.push_back(std::move(scaled));
  }
  return la_fix_vector_sign(py::make_list(std::move(unit)), Value::float64(kSignTolerance));
}

// The condition max |mu| / min |mu| of the eigenvalues mu of H = D A D, D = diag(2^-s_i) bringing
// each |a_ii| near 1 (A's diagonal all nonzero): the factor by which the Jacobi rotations' relative
// accuracy of a graded matrix's eigenvalues falls short of the rounding unit. A graded diagonal beside
// off-diagonal entries of the diagonal's own size (a rank-one block next to one tiny diagonal entry)
// gives a nearly singular H, whose small eigenvalues are known only relative to |A|. Infinite where
// H is singular in floating point or its iteration fails.
double scaled_condition(const Value& A, std::int64_t n) {
  std::vector<int> s;
  for (std::int64_t i = 0; i < n; ++i) {
    auto a = entry(A, i, i);
    if (!a) return HUGE_VAL;
    auto d = py::py_as_f64(*a);
    if (!d) return HUGE_VAL;
    s.push_back(la_half_binary_exponent(std::fabs(*d)));
  }
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      auto a = entry(A, i, j);
      if (!a) return HUGE_VAL;
      auto d = py::py_as_f64(*a);
      if (!d) return HUGE_VAL;
      row.push_back(Value::float64(la_times_power_of_two(*d, -(s[static_cast<std::size_t>(i)] + s[static_cast<std::size_t>(j)]))));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  auto diagonalised = la_diagonalize_symmetric(py::make_list(std::move(rows)));
  if (!diagonalised) return HUGE_VAL;
  double largest = 0.0, smallest = HUGE_VAL;
  for (const Value& mu : py::seq_record(py::tuple_items(*diagonalised)[0]).items) {
    auto m = py::py_as_f64(mu);
    if (!m) return HUGE_VAL;
    largest = std::fmax(largest, std::fabs(*m));
    smallest = std::fmin(smallest, std::fabs(*m));
  }
  const double condition = largest / smallest;
  return std::isfinite(condition) ? condition : HUGE_VAL;
}

// Below this size an eigenvector entry may be a rounding residue of an exact 0, which the
// rotations leave at about 1e-16 (an entry of 1e-12 or more is no residue of a unit vector).
constexpr double kResidueEntry = 1e-12;

// The entries of the unit eigenvectors (rows of `vectors`, of the ascending `eigenvalues`) that are
// exactly 0 for A as read, set to 0.0 where they came out as rounding residues. Each eigenvalue is
// isolated by the midpoints to its neighbours (the gap test has kept them apart far beyond their
// rounding); only vectors with an entry below kResidueEntry are looked at, so no other answer
// changes.
py::PyResultOf<void> zero_exact_zeros(const Value& A, const Value& eigenvalues, std::vector<Value>& vectors) {
  const auto& lambda = py::seq_record(eigenvalues).items;
  const std::size_t n = vectors.size();
  if (n < 2 || lambda.size() != n) return {};
  std::optional<SymmetricEigenvectorZeros> exact;
  for (std::size_t k = 0; k < n; ++k) {
    auto& entries = py::seq_record(vectors[k]).items;
    std::vector<bool> candidates(n, false);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
      QV_TRY(x, py::py_as_f64(entries[i]));
      candidates[i] = x != 0.0 && std::fabs(x) < kResidueEntry;
      any = any || candidates[i];
    }
    if (!any) continue;
    if (!exact) {
      auto rows = la_exact_rows(A, FloatReading::kShortestDecimal);
      if (!rows) return {};
      exact.emplace(std::move(*rows));
    }
    std::vector<py::Rational> values;
    for (const Value& l : lambda) {
      auto r = la_exact_number(l);
      if (!r) return {};
      values.push_back(std::move(*r));
    }
    const py::Rational half = py::Rational(1) / py::Rational(2);
    const py::Rational lo = k > 0 ? (values[k - 1] + values[k]) * half : values[0] - (values[1] - values[0]) * half;
    const py::Rational hi = k + 1 < n ? (values[k] + values[k + 1]) * half : values[k] + (values[k] - values[k - 1]) * half;
    const std::vector<bool> zero = exact->zero_entries(lo, hi, candidates);
    for (std::size_t i = 0; i < n; ++i)
      if (zero[i]) entries[i] = Value::float64(0.0);
  }
  return {};
}

// The gaps of the ascending w as the eigenvector compute reads them. `any_close`: some neighbouring
// pair lies within 1e-8 max(1, max |w|), the capability's tolerance. `own_close`: some pair lies
// within 1e-8 of the larger of its own two magnitudes, so that not even a graded matrix's relative
// accuracy tells it apart. `widened_close`: some pair lies within that own tolerance widened by
// `condition`, the factor by which Jacobi's relative accuracy of a graded matrix falls short of
// the rounding unit (scaled_condition). Each is decided over every gap.
struct EigenvalueGaps {
  bool any_close = false;
  bool own_close = false;
  bool widened_close = false;
};

py::PyResultOf<EigenvalueGaps> eigenvalue_gaps(const std::vector<Value>& w, double condition) {
  std::vector<Value> sizes;
  for (const Value& x : w) {
    QV_TRY(size, py::py_abs(x));
    sizes.push_back(std::move(size));
  }
  const std::vector<Value> sizes_of = sizes;
  const Value all[] = {py::make_list(std::move(sizes))};
  QV_TRY(largest, py::py_min_max(all, true));
  QV_TRY(scale, at_least_one(largest));
  EigenvalueGaps gaps;
  for (std::size_t j = 0; j + 1 < w.size(); ++j) {
    QV_TRY(gap, py::py_sub(w[j + 1], w[j]));
    QV_TRY(tolerance, py::py_mul(Value::float64(kRepeatedGap), scale));
    QV_TRY(too_close, py::py_le(gap, tolerance));
    if (!too_close) continue;
    gaps.any_close = true;
    const Value pair[] = {sizes_of[j], sizes_of[j + 1]};
    QV_TRY(larger, py::py_min_max(pair, true));
    QV_TRY(own, py::py_mul(Value::float64(kRepeatedGap), larger));
    QV_TRY(own_close, py::py_le(gap, own));
    QV_TRY(widened, py::py_mul(own, Value::float64(condition)));
    QV_TRY(widened_close, py::py_le(gap, widened));
    gaps.own_close = gaps.own_close || own_close;
    gaps.widened_close = gaps.widened_close || widened_close;
  }
  return gaps;
}

// A graded matrix's eigenvectors where the rotations cannot be trusted with them (a pair apart in
// its own size but not by the scaled condition's margin): each is A's exact eigenvector for its
// refined eigenvalue (la_exact_eigenpair_for, its entries to the last bit for A as read), the
// rotations' vector kept where every entry lies within four units of it, and each eigenvalue the
// nearest double of the root that pair proves. Nothing where some eigenvalue has no exact pair
// proved: its eigenvector is then not answered.
py::PyResultOf<std::optional<std::vector<Value>>> exact_eigenvectors(const Value& A, Value& eigenvalues,
                                                                    std::vector<Value> vectors) {
  using Result = std::optional<std::vector<Value>>;
  auto& lambda = py::seq_record(eigenvalues).items;
  if (lambda.size() != vectors.size()) return Result();
  // A's polynomial, some thousand digits a coefficient beside entries of 1e+-300, serves every pair.
  QV_TRY(rows, la_exact_matrix_entries(A));
  if (rows.empty()) return Result();
  const ExactPolynomial c = la_characteristic_polynomial_of(rows);
  for (std::size_t k = 0; k < vectors.size(); ++k) {
    QV_TRY(l, py::py_as_f64(lambda[k]));
    if (l == 0.0 || !std::isfinite(l)) return Result();
    std::vector<double> v;
    for (const Value& x : py::seq_record(vectors[k]).items) {
      QV_TRY(d, py::py_as_f64(x));
      v.push_back(d);
    }
    QV_TRY(exact_l, py::float_as_ratio(l));
    QV_TRY(pair, la_exact_eigenpair_for(rows, c, exact_l, v));
    if (!pair || pair->eigenvector.size() != v.size() || !std::isfinite(pair->eigenvalue) ||
        pair->eigenvalue == 0.0)
      return Result();
    lambda[k] = Value::float64(pair->eigenvalue);
    bool kept = true;
    for (std::size_t i = 0; i < v.size(); ++i) kept = kept && la_within_units(v[i], pair->eigenvector[i], 4.0);
    if (kept) continue;
    std::vector<Value> entries;
    for (const double x : pair->eigenvector) entries.push_back(Value::float64(x));
    vectors[k] = py::make_list(std::move(entries));
  }
  return Result(std::move(vectors));
}

// The eigenpair of the scaled matrix as A's: the eigenvalue scaled back, the unit eigenvector as it is.
PyResult unscaled_eigenpair(const Value& pair, int e) {
  if (e == 0) return pair;
  QV_TRY(lambda, lookup(pair, "eigenvalue"));
  QV_TRY(v, lookup(pair, "eigenvector"));
  QV_TRY(eigenvalue, eigen_scaling::unscaled_answer(lambda, e, "eigenvalue"));
  return py::make_dict({{py::make_str("eigenvalue"), std::move(eigenvalue)}, {py::make_str("eigenvector"), v}});
}

}  // namespace

// ---- general_eigenvalues -------------------------------------------------------------------------

namespace {

// How many claims have a part that is not 0 but below the normal floats.
py::PyResultOf<std::size_t> subnormal_count(const Value& claimed) {
  QV_TRY(items, py::py_iter_collect(claimed));
  std::size_t count = 0;
  for (const Value& z : items) {
    QV_TRY(c, complex_of(z));
    for (const double part : {c.re(), c.im()})
      if (part != 0.0 && std::fabs(part) < float_range::kSmallestNormal) {
        ++count;
        break;
      }
  }
  return count;
}

}  // namespace

PyResult la_general_eigenvalues_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_square(py::py_arg(inputs, 0)));
  // Balanced before the QR: a row far below its column (or above it) would otherwise lose its part
  // of the spectrum to rounding at the size of the largest entry, and the conjugate-pair tolerance,
  // at that size too, would call a pair real.
  QV_TRY(balanced, la_balance_matrix(A));
  QV_TRY(spectrum, la_general_spectrum(A, balanced));
  Value eigs = std::move(spectrum);
  int e = balanced.e;
  // A spectrum far apart in size ([[1e-250, 0], [1, 1e250]]) scaled to the largest loses its small
  // values below the floats: it is answered from A's own roots, each a float of its own size.
  QV_TRY(lost, la_spectrum_lost_below_floats(A, eigs, e));
  if (lost) {
    QV_TRY(own, la_unscaled_exact_spectrum(A));
    if (own) {
      eigs = std::move(*own);
      e = 0;
    }
  }
  QV_TRY(unscaled, answered_spectrum(eigs, e));
  // A value answered 0.0 more often than 0 is a root of A's polynomial is an eigenvalue lost below
  // the floats, on the way or for good: A's own roots answer it where a float holds it, and it is
  // refused with its size where none does, as every eigenvalue capability refuses one.
  if (const std::size_t zeros = answered_zeros(unscaled); zeros > 0) {
    QV_TRY(exact, la_exact_characteristic(A, 0));
    const std::size_t roots_at_zero = la_zero_root_count(exact.p);
    if (zeros > roots_at_zero) {
      std::optional<Value> own;
      if (e != 0) {
        QV_TRY(found, la_unscaled_exact_spectrum(A));
        own = std::move(found);
      }
      if (own && answered_zeros(*own) <= roots_at_zero) {
        QV_TRY(answered, answered_spectrum(*own, 0));
        unscaled = std::move(answered);
        eigs = std::move(*own);
        e = 0;
      } else if (const auto order = la_smallest_root_order(exact.p)) {
        return la_refuse_out_of_range("eigenvalues", *order);
      }
    }
  }
  PyResult radius = largest_modulus(unscaled);
  // Parts within the floats can still have a modulus beyond them.
  if (!radius && radius.error().kind == py::PyErrorKind::Overflow) {
    QV_TRY(scaled_radius, largest_modulus(eigs));
    radius = eigen_scaling::unscaled_answer(scaled_radius, e, "spectral_radius");
  }
  if (!radius) return radius;
  return py::make_dict({{py::make_str("eigenvalues"), std::move(unscaled)},
                        {py::make_str("spectral_radius"), std::move(*radius)}});
}

pack::NativeResult la_general_eigenvalues_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    // Judged on A balanced and scaled as the compute does it: the balanced matrix has A's
    // eigenvalues (a diagonal similarity by powers of two), and its norm, not that of a badly scaled
    // A, is the size against which the pairs and the power sums can tell a wrong claim.
    QV_TRY(input, lookup(in, "A"));
    QV_TRY(balanced, la_balance_matrix(input));
    const int e = balanced.e;
    const Value& A = balanced.matrix;
    QV_TRY(claimed_input, lookup(out, "eigenvalues"));
    QV_TRY(claimed, eigen_scaling::scaled_list(claimed_input, -e));
    QV_TRY(count, length(claimed));
    QV_TRY(n, length(A));
    if (count != n) return la_get_fail_residual();
    QV_TRY(norm, la_compute_frobenius_norm(A));
    QV_TRY(exact, la_exact_characteristic(input, e));
    QV_TRY(canonical, is_canonical(claimed, norm, exact));
    if (!canonical) return la_get_fail_residual();
    QV_TRY(measured_power_sums, la_check_eigenvalue_power_sums(A, claimed));
    // A's subnormal entries are read by their typed digits, the balancing's too, and a subnormal
    // claim holds such a value only to 2^-1075: each of the n power sums moves by at most n such
    // roundings of each (k |l|^(k-1) of one, with |l| within the scale).
    QV_TRY(subnormal_claims, subnormal_count(claimed_input));
    QV_TRY(power_sums, la_beyond_subnormal_rounding(measured_power_sums, e,
                                                    static_cast<double>(n) * static_cast<double>(subnormal_claims)));
    QV_TRY(claimed_spectral_radius, lookup(out, "spectral_radius"));
    QV_TRY(radius, eigen_scaling::times_power_of_two(claimed_spectral_radius, -e));
    QV_TRY(claimed_radius, largest_modulus(claimed));
    QV_TRY(radius_residual, la_measure_scalar_residual(radius, claimed_radius));
    // The power sums see each eigenvalue only against |A|; each is judged against itself too, by
    // counting A's eigenvalues around it, so that a cluster closer than the claims' rounding is
    // judged as a whole.
    const double deviation = la_eigenvalue_counted_deviation(exact, claimed_input, e);
    if (!(deviation >= 0.0)) return la_get_fail_residual();
    const Value own = Value::float64(deviation);
    return extreme_of({power_sums, radius_residual, own}, true);
  });
}

// ---- symmetric_eigenvalues -----------------------------------------------------------------------

PyResult la_symmetric_eigenvalues_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  QV_TRY(e, eigen_scaling::symmetric_exponent(A));
  QV_TRY(scaled, eigen_scaling::as_read_scaled_matrix(A, -e));
  QV_TRY(diagonalised, la_diagonalize_symmetric(scaled));
  QV_TRY(ascending, py::py_sorted(py::tuple_items(diagonalised)[0], false));
  QV_TRY(eigenvalues, eigen_scaling::unscaled_answers(ascending, e, "eigenvalues"));
  QV_TRY(refined, la_refined_eigenvalues(A, eigenvalues));
  return matrix_access::with_output("eigenvalues", std::move(refined));
}

pack::NativeResult la_symmetric_eigenvalues_check(PyResult computed, const pack::InputMap& inputs) {
  // Neither symmetry nor the Jacobi kernel is used again: any ascending list with A's power sums passes.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(A, lookup(in, "A"));
    QV_TRY(claimed, lookup(out, "eigenvalues"));
    QV_TRY(power_sums, la_check_eigenvalue_power_sums(A, claimed));
    QV_TRY(ordered, is_ascending(claimed));
    QV_TRY(order_term, ordered ? PyResult(Value::float64(0.0)) : la_get_fail_residual());
    // The power sums see only the eigenvalues near the largest; a graded A's small ones are judged
    // each against itself. The term is 0.0 for every other matrix.
    QV_TRY(count, length(claimed));
    QV_TRY(rows, length(A));
    if (count != rows) return la_get_fail_residual();
    QV_TRY(graded_term, la_check_graded_eigenvalues(A, claimed));
    QV_TRY(own_term, la_check_symmetric_eigenvalue_claims(A, claimed));
    return extreme_of({power_sums, order_term, graded_term, own_term}, true);
  });
}

// ---- symmetric_eigenvectors ----------------------------------------------------------------------

PyResult la_symmetric_eigenvectors_compute(std::span<const Value> inputs) {
  QV_TRY(A, la_read_symmetric_matrix(py::py_arg(inputs, 0), py::make_str("A")));
  QV_TRY(e, eigen_scaling::symmetric_exponent(A));
  QV_TRY(scaled, eigen_scaling::as_read_scaled_matrix(A, -e));
  QV_TRY(diagonalised, la_diagonalize_symmetric(scaled));
  const Value& w = py::tuple_items(diagonalised)[0];
  const Value& V = py::tuple_items(diagonalised)[1];
  QV_TRY(n, length(A));
  py::Cell values;
  py::py_cell_set(values, w);
  // Stable: equal eigenvalues keep the kernel's order (and are refused below anyway).
  QV_TRY(order, py::py_sorted_key(py::make_list(la_make_range(0, n, 1)), la_make_value_key(values), false));
  std::vector<Value> ascending;
  for (const Value& k : py::seq_record(order).items) {
    QV_TRY(lambda, py::py_getitem(w, k));
    ascending.push_back(std::move(lambda));
  }
  // The gaps are measured on the scaled eigenvalues, whose largest magnitude is at least the largest
  // entry of the scaled A, 1 or more: the test is relative to A's size, or for a graded A to the
  // size of each pair.
  QV_TRY(graded, la_has_graded_diagonal(A));
  QV_TRY(plain_gaps, eigenvalue_gaps(ascending, 1.0));
  bool exact_vectors = false;
  if (plain_gaps.any_close) {
    // A graded matrix's small eigenvalues are as accurate relative to themselves as the large ones:
    // a pair apart in its own size is distinct, and its eigenvectors are determined. The rotations
    // give them where the scaled condition leaves that accuracy to them; elsewhere the exact route.
    if (!graded || plain_gaps.own_close) return la_refuse_unseparated_eigenvalues(A);
    QV_TRY(gaps, eigenvalue_gaps(ascending, scaled_condition(A, n)));
    exact_vectors = gaps.widened_close;
  }
  QV_TRY(unscaled, eigen_scaling::unscaled_answers(py::make_list(std::move(ascending)), e, "eigenvalues"));
  QV_TRY(eigenvalues, la_refined_eigenvalues(A, unscaled));
  std::vector<Value> vectors;
  for (const Value& k : py::seq_record(order).items) {
    QV_TRY(column, py::py_as_i64(k));
    QV_TRY(u, unit_eigenvector(V, n, column));
    vectors.push_back(std::move(u));
  }
  if (exact_vectors) {
    QV_TRY(exact, exact_eigenvectors(A, eigenvalues, std::move(vectors)));
    if (!exact) return la_refuse_unseparated_eigenvalues(A);
    vectors = std::move(*exact);
  } else {
    QV_TRY_VOID(zero_exact_zeros(A, eigenvalues, vectors));
  }
  return py::make_dict({{py::make_str("eigenvalues"), std::move(eigenvalues)},
                        {py::make_str("eigenvectors"), py::make_list(std::move(vectors))}});
}

pack::NativeResult la_symmetric_eigenvectors_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(pairs, la_check_orthonormal_eigenpairs(in, out));
    QV_TRY(A, lookup(in, "A"));
    QV_TRY(claimed, lookup(out, "eigenvalues"));
    QV_TRY(count, length(claimed));
    QV_TRY(rows, length(A));
    if (count != rows) return pairs;
    QV_TRY(own, la_check_symmetric_eigenvalue_claims(A, claimed));
    return extreme_of({pairs, own}, true);
  });
}

// ---- power_iteration and inverse_iteration -------------------------------------------------------

namespace {

// The eigenvalue of the pair found on A 2^-e, exactly on A's scale: the value its answer rounds.
std::optional<py::Rational> eigenvalue_on_scale_of_read(const Value& pair, int e) {
  auto lambda = lookup(pair, "eigenvalue");
  if (!lambda) return std::nullopt;
  auto x = py::py_as_f64(*lambda);
  if (!x) return std::nullopt;
  auto exact = py::float_as_ratio(*x);
  if (!exact) return std::nullopt;
  return *exact * la_exact_power_of_two(e);
}

// The pair found by `iterate` on A = read 2^-e. Scaled up from subnormal floats, A can lie 1e-5 of
// itself from the matrix as read (a typed 4e-320 is 4 10^-320, where its float holds 3.99999e-320),
// and no run then converges to an eigenvalue of the exact polynomial that judges it: where none is
// accepted, the iteration runs again on read scaled from the digits its entries were typed with. The
// first failure stands where that finds nothing either, and a division by zero (a triangular A,
// whose pair its diagonal gives exactly) is handed on as it is.
template <class Iterate>
PyResult iterated_as_read(const Value& read, int e, const Value& A, Iterate iterate) {
  PyResult pair = iterate(A);
  if (pair || e >= 0 || pair.error().kind != py::PyErrorKind::Value) return pair;
  QV_TRY(as_read, la_as_read_scaled_by_power_of_two(read, -e));
  if (py::py_eq(as_read, A)) return pair;
  PyResult again = iterate(as_read);
  return again ? again : pair;
}

// The iteration's failure as the capability answers it: a triangular A's pair read off its diagonal
// (judged as an iterated pair is), else, where the float spectrum may have lost eigenvalues below
// the floats (-1e-300 beside entries of 1e300 underflows once A is scaled to its largest entry), the
// pair found on A's exact polynomial alone, else the refusal, a division by zero that no start and
// no exact step escaped being the refusal of no convergence.
PyResult extreme_pair_failure(const py::PyError& failure, const Value& read, std::string_view mode,
                              bool lost_below_floats) {
  if (auto answer = la_triangular_eigenpair_answer(failure, read, mode))
    return la_forward_judged_eigenpair(read, std::move(*answer));
  if (failure.kind != py::PyErrorKind::ZeroDivision && failure.kind != py::PyErrorKind::Value)
    return std::unexpected(failure);
  if (lost_below_floats) {
    QV_TRY(exact, la_exact_extreme_eigenpair(read, mode == "max"));
    if (exact) return std::move(*exact);
  }
  // A smallest eigenvalue whose nearest double is 0 (-1e-470 of [[6e-150, -2.5e-310], [-2.5e-310, 0]],
  // subnormal still on the scale the iteration works on) is refused with its size, as the eigenvalue
  // capabilities refuse it.
  if (mode == "min") {
    QV_TRY(exact, la_exact_characteristic(read, 0));
    if (const std::optional<long> order = la_smallest_root_order_below_floats(exact.p))
      return la_refuse_out_of_range("eigenvalue", *order);
  }
  if (failure.kind == py::PyErrorKind::ZeroDivision) return refuse(kIterationNotConverged);
  return std::unexpected(failure);
}

}  // namespace

PyResult la_power_iteration_compute(std::span<const Value> inputs) {
  QV_TRY(read, read_square(py::py_arg(inputs, 0)));
  QV_TRY(e, eigen_scaling::largest_exponent(read));
  QV_TRY(A, eigen_scaling::scaled_matrix(read, -e));
  bool lost_below_floats = false;
  PyResult pair = iterated_as_read(read, e, A, [&](const Value& M) {
    const Value apply_matrix = py::make_function(
        [M](std::span<const Value> args) { return la_multiply_matrix_vector(M, py::py_arg(args, 0)); });
    return la_iterate_extreme_eigenpair(M, apply_matrix, "max", read, e, &lost_below_floats);
  });
  if (!pair) return extreme_pair_failure(pair.error(), read, "max", lost_below_floats);
  return la_forward_judged_eigenpair(read, unscaled_eigenpair(*pair, e), eigenvalue_on_scale_of_read(*pair, e));
}

pack::NativeResult la_power_iteration_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_dominant_eigenpair);
}

PyResult la_inverse_iteration_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_square(py::py_arg(inputs, 0)));
  // Exactly singular matrices never reach the factorisation; a nearly singular one is iterated.
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(exact));
  if (py::py_eq(det, Value::int64(0))) return refuse(kSingularForInverseIteration);
  QV_TRY(e, eigen_scaling::largest_exponent(A));
  QV_TRY(scaled, eigen_scaling::scaled_matrix(A, -e));
  bool lost_below_floats = false;
  PyResult pair = iterated_as_read(A, e, scaled, [&](const Value& M) -> PyResult {
    QV_TRY(solve, la_make_lu_solver(M));
    return la_iterate_extreme_eigenpair(M, solve, "min", A, e, &lost_below_floats);
  });
  if (!pair) return extreme_pair_failure(pair.error(), A, "min", lost_below_floats);
  return la_forward_judged_eigenpair(A, unscaled_eigenpair(*pair, e), eigenvalue_on_scale_of_read(*pair, e));
}

pack::NativeResult la_inverse_iteration_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_smallest_eigenpair);
}

}  // namespace qv::la
