// The exact side of the general spectrum: which eigenvalues are real by an exact count of the real
// roots of the characteristic polynomial (its square-free factors and their Sturm sequences), the
// claimed spectrum judged against itself on that polynomial, and the roots themselves proved in MPFR
// where the float QR misses them (exact_polynomial.hpp holds the operations).
#include "procedures/eigen/eigen_exact_spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "procedures/eigen/conjugate_pairs.hpp"
#include "reading/eigen_access.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Rational;
using py::Value;

// Where the conjugate-pair tolerance's verdict on the canonical list `part` could be wrong: a pair
// member near the axis (against the tolerance or against itself), or two real values so close that
// they may be a pair taken for real.
constexpr double kCloseToTolerance = 1e4;
constexpr double kCloseToItself = 1e-6;

PyResultOf<bool> verdict_is_close(const Value& part, const Value& scale) {
  QV_TRY(floor, eigen_access::at_least_one(scale));
  const double near = kCloseToTolerance * kRealTolerance * floor.float_value();
  std::vector<double> reals;
  for (const Value& z : py::seq_record(part).items) {
    QV_TRY(c, eigen_access::complex_of(z));
    QV_TRY(re, py::py_real(c));
    QV_TRY(im, py::py_imag(c));
    const double x = re.float_value(), y = std::fabs(im.float_value());
    if (!z.is(py::ValueKind::Complex)) {
      reals.push_back(x);
    } else if (y <= near || y <= kCloseToItself * std::max(std::fabs(x), y)) {
      return true;
    }
  }
  // The real values come ascending: neighbours are the closest.
  for (std::size_t k = 0; k + 1 < reals.size(); ++k) {
    const double gap = std::fabs(reals[k + 1] - reals[k]);
    if (gap <= near || gap <= kCloseToItself * std::max(std::fabs(reals[k]), std::fabs(reals[k + 1]))) return true;
  }
  return false;
}

}  // namespace

PyResultOf<ExactCharacteristic> la_exact_characteristic(const Value& A, int e) {
  QV_TRY(c, la_exact_characteristic_polynomial(A));
  ExactCharacteristic exact;
  exact.p = la_roots_scaled_by_power_of_two(c, e);
  return exact;
}

std::int64_t la_real_eigenvalue_count(ExactCharacteristic& exact) {
  if (exact.factored) return exact.real_count;
  if (exact.p.size() >= 2) exact.factors = la_poly_square_free_factors(exact.p);
  for (std::size_t i = 0; i < exact.factors.size(); ++i)
    exact.real_count += static_cast<std::int64_t>(i + 1) * la_poly_real_root_count(exact.factors[i]);
  exact.factored = true;
  return exact.real_count;
}

double la_eigenvalue_own_deviation(const ExactCharacteristic& exact, const Value& claimed) {
  const PyResultOf<std::vector<Value>> items = py::py_iter_collect(claimed);
  if (!items || items->size() + 1 != exact.p.size()) return -1.0;
  std::vector<ComplexRational> claims;
  for (const Value& claim : *items) {
    const auto z = la_exact_complex(claim);
    if (!z || !*z) return -1.0;
    claims.push_back(**z);
  }
  return la_own_size_deviation(exact.p, claims);
}

double la_eigenvalue_counted_deviation(const ExactCharacteristic& exact, const Value& claimed, int e) {
  const PyResultOf<std::vector<Value>> items = py::py_iter_collect(claimed);
  if (!items || items->size() + 1 != exact.p.size()) return -1.0;
  const Rational scale = la_exact_power_of_two(-std::int64_t{e});
  std::vector<ComplexRational> claims;
  for (const Value& claim : *items) {
    const auto z = la_exact_complex(claim);
    if (!z || !*z) return -1.0;
    claims.push_back(ComplexRational{(*z)->re * scale, (*z)->im * scale});
  }
  return la_counted_root_deviation(exact.p, claims, la_exact_power_of_two(std::int64_t{float_range::kComplexClaimFloorExponent} - e));
}

PyResult la_separate_with_real_count(const Value& values, const Value& scale, ExactCharacteristic& exact) {
  PyResult part = la_separate_conjugate_pairs(values, scale);
  if (part) {
    QV_TRY(close, verdict_is_close(*part, scale));
    if (!close) return part;
    std::int64_t floats = 0;
    for (const Value& z : py::seq_record(*part).items) floats += z.is(py::ValueKind::Float) ? 1 : 0;
    if (floats == la_real_eigenvalue_count(exact)) return part;
  } else if (part.error().kind != py::PyErrorKind::Value) {
    return part;
  }
  const std::int64_t real_count = la_real_eigenvalue_count(exact);
  QV_TRY(items, py::py_iter_collect(values));
  struct Parts {
    double re;
    double im;
  };
  std::vector<Parts> parts;
  for (const Value& z : items) {
    QV_TRY(c, eigen_access::complex_of(z));
    QV_TRY(re, py::py_real(c));
    QV_TRY(im, py::py_imag(c));
    parts.push_back({re.float_value(), im.float_value()});
  }
  const auto not_pairs = [] { return std::unexpected(py::value_error(std::string(kNotConjugatePairs))); };
  if (real_count < 0 || static_cast<std::size_t>(real_count) > parts.size()) return not_pairs();
  // The tilt |im| / max(|re|, |im|): how far from the axis a value lies against its own size.
  const auto tilt = [](const Parts& z) {
    const double size = std::max(std::fabs(z.re), std::fabs(z.im));
    return z.im == 0.0 ? 0.0 : std::fabs(z.im) / size;
  };
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return tilt(parts[a]) < tilt(parts[b]); });
  std::vector<Value> real, upper, lower;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Parts& z = parts[order[k]];
    if (k < static_cast<std::size_t>(real_count)) {
      real.push_back(Value::float64(z.re));
    } else if (z.im > 0.0) {
      upper.push_back(Value::complex(z.re, z.im));
    } else if (z.im < 0.0) {
      lower.push_back(Value::complex(z.re, z.im));
    } else {
      return not_pairs();
    }
  }
  return la_conjugate_pair_form(std::move(real), std::move(upper), std::move(lower));
}

PyResultOf<std::vector<Value>> la_exact_eigenvalues(ExactCharacteristic& exact) {
  la_real_eigenvalue_count(exact);
  std::vector<Value> roots;
  for (std::size_t i = 0; i < exact.factors.size(); ++i) {
    ExactPolynomial q = exact.factors[i];
    const std::size_t multiplicity = i + 1;
    std::vector<std::pair<double, double>> found;
    // A square-free factor has 0 as a simple root at most.
    if (q.size() >= 2 && q[0].is_zero()) {
      found.push_back({0.0, 0.0});
      q.erase(q.begin());
    }
    if (q.size() == 2) {
      found.push_back({(-q[0] / q[1]).to_double(), 0.0});
    } else if (q.size() > 2) {
      auto included = la_poly_included_roots(q, la_poly_real_root_count(q));
      if (!included) return std::unexpected(py::value_error(std::string(kEigenvaluesNotIncluded)));
      found.insert(found.end(), included->begin(), included->end());
    }
    for (const auto& [re, im] : found)
      for (std::size_t k = 0; k < multiplicity; ++k)
        roots.push_back(im == 0.0 ? Value::float64(re) : Value::complex(re, im));
  }
  return roots;
}

std::size_t la_zero_root_count(const ExactPolynomial& p) {
  std::size_t m = 0;
  while (m + 1 < p.size() && p[m].is_zero()) ++m;
  return m;
}

namespace {

// floor(log10) of the least subnormal, 4.9e-324: a number of a lower decimal order is below half of
// it, and rounds to 0.
constexpr long kLeastSubnormalOrder = -324;

// min over k of log10 |q_0 / q_k|^(1/k) for q with q_0 != 0: it lies within log10 2 below and 1 above
// the least modulus's order (Fujiwara's bound on the reversed polynomial, and |q_k / q_0| <= C(n, k)
// / rho^k), each rough binary exponent within one of its own.
double smallest_root_estimate(const ExactPolynomial& q) {
  constexpr double kLog10Of2 = 0.30102999566398120;
  const auto order = [&](const py::Rational& x) { return static_cast<double>(la_rough_binary_exponent(x.abs())) * kLog10Of2; };
  double estimate = HUGE_VAL;
  for (std::size_t k = 1; k < q.size(); ++k)
    if (!q[k].is_zero()) estimate = std::min(estimate, (order(q[0]) - order(q[k])) / static_cast<double>(k));
  return estimate;
}

}  // namespace

std::optional<long> la_smallest_root_order(const ExactPolynomial& p) {
  const std::size_t m = la_zero_root_count(p);
  if (m + 1 >= p.size()) return std::nullopt;
  const ExactPolynomial q(p.begin() + static_cast<std::ptrdiff_t>(m), p.end());
  // A few orders either side of the estimate bracket the least modulus.
  const double estimate = smallest_root_estimate(q);
  if (!std::isfinite(estimate)) return std::nullopt;
  long low = static_cast<long>(std::floor(estimate)) - 3, high = static_cast<long>(std::ceil(estimate)) + 3;
  const auto inside = [&](long j) { return la_poly_count_roots_within(q, la_exact_power_of_ten(j)); };
  const auto below = inside(low), above = inside(high);
  if (!below || !above || *below != 0 || *above == 0) return std::nullopt;
  while (high - low > 1) {
    const long middle = low + (high - low) / 2;
    const auto count = inside(middle);
    if (!count) return std::nullopt;
    (*count == 0 ? low : high) = middle;
  }
  return low;
}

std::optional<long> la_smallest_root_order_below_floats(const ExactPolynomial& p) {
  const std::size_t m = la_zero_root_count(p);
  if (m + 1 >= p.size()) return std::nullopt;
  const ExactPolynomial q(p.begin() + static_cast<std::ptrdiff_t>(m), p.end());
  const double estimate = smallest_root_estimate(q);
  if (!std::isfinite(estimate) || estimate > static_cast<double>(kLeastSubnormalOrder) + 2) return std::nullopt;
  const std::optional<long> order = la_smallest_root_order(p);
  if (order && *order < kLeastSubnormalOrder) return order;
  return std::nullopt;
}

}  // namespace qv::la
