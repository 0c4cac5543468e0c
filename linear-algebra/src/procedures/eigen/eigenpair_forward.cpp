#include "procedures/eigen/eigenpair_forward.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "exact/answer_range.hpp"
#include "exact/exact_matrix.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "procedures/eigen/eigen_exact_spectrum.hpp"
#include "procedures/eigen/general_spectrum.hpp"
#include "procedures/eigen/kernels_eigenpair.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/convert.hpp"
#include "reading/eigen_access.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;

// A's nonzero entries more than this many binary orders apart: the terms of a row can cancel far
// below the largest, where no measure of the residual tells them.
constexpr std::int64_t kWideSpan = 100;
// An entry (or the eigenvalue) kept where it lies this many units in its last place or fewer from
// the exact value's nearest double; beyond, the exact pair is answered.
constexpr int kKeptUnits = 4;

bool within_units(double x, double exact) { return la_within_units(x, exact, static_cast<double>(kKeptUnits)); }

Value list_of(const std::vector<double>& v) {
  std::vector<Value> items;
  items.reserve(v.size());
  for (const double x : v) items.push_back(Value::float64(x));
  return py::make_list(std::move(items));
}

}  // namespace

bool la_eigenpair_needs_exact_judge(const Value& A, double lambda, const std::vector<double>& v) {
  const auto rows = la_exact_rows(A, FloatReading::kShortestDecimal);
  if (!rows || rows->size() != v.size() || !std::isfinite(lambda)) return true;
  const std::size_t n = v.size();
  for (const auto& row : *rows)
    if (row.size() != n) return true;
  const auto range = la_binary_exponent_range(*rows);
  if (!range) return false;
  if (range->high - range->low > kWideSpan) return true;
  const std::int64_t high = range->high;
  // On A 2^-high, whose entries lie below 4 and above 2^-(kWideSpan + 2).
  std::vector<std::vector<double>> B(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) B[i][j] = ((*rows)[i][j] * la_exact_power_of_two(-high)).to_double();
  const double mu = la_times_power_of_two(lambda, static_cast<int>(-high));
  std::vector<double> size(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) size[i] += std::fabs(B[i][j] * v[j]);
    size[i] += std::fabs(mu * v[i]);
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (v[k] == 0.0) continue;
    double seen = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double term = std::fabs((B[i][k] - (i == k ? mu : 0.0)) * v[k]);
      if (size[i] > 0.0) seen = std::max(seen, term / size[i]);
    }
    if (!(seen >= kResidualVisibility)) return true;
  }
  return false;
}

py::PyResultOf<std::optional<RoundedEigenpair>> la_exact_eigenpair_for(const Value& A, const py::Rational& lambda,
                                                                      const std::vector<double>& v) {
  using Result = std::optional<RoundedEigenpair>;
  QV_TRY(rows, la_exact_matrix_entries(A));
  if (rows.empty()) return Result();
  return la_exact_eigenpair_for(rows, la_characteristic_polynomial_of(rows), lambda, v);
}

py::PyResultOf<std::optional<RoundedEigenpair>> la_exact_eigenpair_for(const RationalMatrix& rows,
                                                                      const ExactPolynomial& c,
                                                                      const py::Rational& lambda,
                                                                      const std::vector<double>& v) {
  using Result = std::optional<RoundedEigenpair>;
  if (rows.empty()) return Result();
  QV_TRY(pair, la_rounded_eigenpair(rows, c, lambda, v));
  if (!pair) return Result();
  QV_TRY(fixed, la_fix_vector_sign(list_of(pair->eigenvector), Value::float64(kSignTolerance)));
  const auto entries = la_finite_doubles_of(fixed);
  if (!entries) return Result();
  pair->eigenvector = *entries;
  return pair;
}

PyResult la_forward_judged_eigenpair(const Value& A, PyResult answer, const std::optional<py::Rational>& computed) {
  if (!answer) return answer;
  QV_TRY(claimed, matrix_access::lookup(*answer, "eigenvalue"));
  QV_TRY(vector, matrix_access::lookup(*answer, "eigenvector"));
  const auto lambda = py::py_as_f64(claimed);
  const auto v = la_finite_doubles_of(vector);
  if (!lambda || !v || !std::isfinite(*lambda)) return answer;
  std::optional<py::Rational> near = computed;
  if (!near) {
    auto exact_lambda = py::float_as_ratio(*lambda);
    if (!exact_lambda) return answer;
    near = std::move(*exact_lambda);
  }
  if (near->is_zero()) return answer;
  // An answer of 0.0 for a nonzero eigenvalue has lost it below the floats, and is judged at once.
  if (*lambda != 0.0 && !la_eigenpair_needs_exact_judge(A, *lambda, *v)) return answer;
  QV_TRY(exact, la_exact_eigenpair_for(A, *near, *v));
  if (!exact) return answer;
  // The root's nearest double is 0 below half the least subnormal, infinite beyond the floats; the
  // refusal names the root by its own leading digits, so that one just past the largest float reads
  // about 1.8e308, not 1e308, which would be below it.
  if (exact->eigenvalue == 0.0 || !std::isfinite(exact->eigenvalue))
    return la_refuse_out_of_range_of("eigenvalue", py::make_fraction(exact->root));
  // Held to the root itself, not to its rounding, so that a kept eigenvalue is within four units.
  bool kept = false;
  if (*lambda != 0.0) {
    const auto [low, high] = la_values_within_units(*lambda, kKeptUnits);
    kept = compare(low, exact->root) <= 0 && compare(exact->root, high) <= 0;
  }
  const Value eigenvalue = kept ? claimed : Value::float64(exact->eigenvalue);
  bool vector_kept = true;
  for (std::size_t i = 0; i < v->size(); ++i) vector_kept = vector_kept && within_units((*v)[i], exact->eigenvector[i]);
  if (kept && vector_kept) return answer;
  return py::make_dict({{py::make_str("eigenvalue"), eigenvalue},
                        {py::make_str("eigenvector"), vector_kept ? vector : list_of(exact->eigenvector)}});
}

namespace {

// The extreme root of c to try first: Newton's method on c from the root that its two lowest
// coefficients show (-c_0 / c_1, the smallest where it lies far below the others, as a graded
// matrix's does) or its two highest (-c_(n-1), the largest where it lies far above); nothing where
// that start is no finite nonzero float or Newton's method settles on none.
std::optional<double> end_root(const ExactPolynomial& c, bool is_max) {
  const std::size_t n = c.size() - 1;
  const py::Rational& low = is_max ? c[n - 1] : c[0];
  const py::Rational& high = is_max ? c[n] : c[1];
  if (low.is_zero() || high.is_zero()) return std::nullopt;
  const double start = (-(low / high)).to_double();
  if (!std::isfinite(start) || start == 0.0) return std::nullopt;
  return la_newton_refined_root(c, start);
}

// The extreme value of the proved spectrum of A (the first of the extreme modulus, as the float
// spectrum's is taken) where it is real; nothing otherwise.
py::PyResultOf<std::optional<double>> proved_extreme_value(const Value& A, bool is_max) {
  using Result = std::optional<double>;
  QV_TRY(spectrum, la_unscaled_exact_spectrum(A));
  if (!spectrum) return Result();
  const auto& values = py::seq_record(*spectrum).items;
  if (values.size() < 2) return Result();
  std::optional<std::size_t> extreme;
  double extreme_size = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    QV_TRY(size, eigen_access::modulus(values[i]));
    QV_TRY(d, py::py_as_f64(size));
    if (!extreme || (is_max ? d > extreme_size : d < extreme_size)) {
      extreme = i;
      extreme_size = d;
    }
  }
  const Value& lambda = values[*extreme];
  if (!lambda.is(py::ValueKind::Float)) return Result();
  return Result(lambda.float_value());
}

}  // namespace

py::PyResultOf<std::optional<Value>> la_exact_extreme_eigenpair(const Value& A, bool is_max) {
  using Result = std::optional<Value>;
  QV_TRY(rows, la_exact_matrix_entries(A));
  if (rows.size() < 2) return Result();
  const ExactPolynomial c = la_characteristic_polynomial_of(rows);
  const auto single = [&](const std::optional<double>& r) {
    return r && std::isfinite(*r) && *r != 0.0 && la_is_single_extreme_root(c, *r, is_max);
  };
  // The root at the polynomial's end first, proved extreme and single by exact counts; the whole
  // proved spectrum, which costs some tenths of a second on a 10 x 10 mixing 1e-300 and 1e300,
  // only where that start is not the one.
  std::optional<double> root = end_root(c, is_max);
  // A smallest root whose nearest double is 0 (-1e-451 of a 3 x 3 of 1e300, 1 and 1e-300 entries)
  // is refused with its size, as the eigenvalue capabilities refuse it: no float holds it, whichever
  // roots share its modulus.
  if (!is_max && !root && !c.front().is_zero()) {
    if (const std::optional<long> order = la_smallest_root_order_below_floats(c))
      return std::unexpected(la_refuse_out_of_range("eigenvalue", *order).error());
  }
  if (!single(root)) {
    QV_TRY(proved, proved_extreme_value(A, is_max));
    if (!single(proved)) return Result();
    root = proved;
  }
  const double l = *root;
  QV_TRY(exact_lambda, py::float_as_ratio(l));
  // From the first of the iteration's start vectors, 1 + i / (2n).
  std::vector<double> start;
  for (std::size_t i = 0; i < rows.size(); ++i)
    start.push_back(1.0 + static_cast<double>(i) / (2.0 * static_cast<double>(rows.size())));
  QV_TRY(pair, la_exact_eigenpair_for(A, exact_lambda, start));
  if (!pair) return Result();
  if (pair->eigenvalue == 0.0 || !std::isfinite(pair->eigenvalue))
    return std::unexpected(la_refuse_out_of_range_of("eigenvalue", py::make_fraction(pair->root)).error());
  return Result(py::make_dict({{py::make_str("eigenvalue"), Value::float64(pair->eigenvalue)},
                               {py::make_str("eigenvector"), list_of(pair->eigenvector)}}));
}

}  // namespace qv::la
