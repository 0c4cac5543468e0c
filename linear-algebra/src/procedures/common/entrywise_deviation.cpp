// The entrywise forward measure (entrywise_deviation.hpp), one rule for float and exact entries.
#include "procedures/common/entrywise_deviation.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "exact/float_range.hpp"
#include "procedures/common/check.hpp"

namespace qv::la {
namespace {

// These overloads give doubles and Rationals the same vocabulary, so that largest_deviation is
// written once. Only a double can be infinite or NaN.
double magnitude(double x) { return std::fabs(x); }
py::Rational magnitude(const py::Rational& x) { return x.abs(); }
bool is_zero(double x) { return x == 0.0; }
bool is_zero(const py::Rational& x) { return x.is_zero(); }
bool is_finite(double x) { return std::isfinite(x); }
bool is_finite(const py::Rational&) { return true; }
bool below(double a, double b) { return a < b; }
bool below(const py::Rational& a, const py::Rational& b) { return compare(a, b) < 0; }
double rounded(double x) { return x; }
double rounded(const py::Rational& x) { return x.to_double(); }
// The unnamed second parameter only picks the overload by its type; its value is not used.
double least(EntryFloor floor, double) {
  switch (floor) {
    case EntryFloor::kNone: return 0.0;
    case EntryFloor::kSmallestNormal: return float_range::kSmallestNormal;
    case EntryFloor::kRoundedOnce: return std::numeric_limits<double>::denorm_min();
  }
  return 0.0;
}
py::Rational least(EntryFloor floor, const py::Rational&) {
  switch (floor) {
    case EntryFloor::kNone: return py::Rational();
    case EntryFloor::kSmallestNormal: return la_exact_power_of_two(-1022);
    case EntryFloor::kRoundedOnce: return la_exact_power_of_two(float_range::kLowestSubnormal);
  }
  return py::Rational();
}
// The miss that a rounding once may leave, 2^-1075 for an exact entry; none between doubles, where
// the exact entry is a float that the rounding meets.
double rounding_allowance(EntryFloor, double) { return 0.0; }
// One power below the least subnormal 2^-1074 is 2^-1075, half the spacing there.
py::Rational rounding_allowance(EntryFloor floor, const py::Rational&) {
  return floor == EntryFloor::kRoundedOnce ? la_exact_power_of_two(float_range::kLowestSubnormal - 1) : py::Rational();
}

// A single entry without a measure voids the whole result, whatever the others give. With
// kRoundedOnce, an exact Rational 0 claimed as 2^-1074 misses by 2^-1074; less the allowance that
// is 2^-1075, and over the floor 2^-1074 it measures 0.5.
template <class Number>
std::optional<double> largest_deviation(std::span<const Number> claimed, std::span<const Number> exact,
                                        EntryFloor floor) {
  if (claimed.size() != exact.size()) return std::nullopt;
  const Number floor_size = least(floor, Number());
  const Number allowance = rounding_allowance(floor, Number());
  double largest = 0.0;
  for (std::size_t i = 0; i < claimed.size(); ++i) {
    Number miss = magnitude(claimed[i] - exact[i]);
    // The finite test must come first: a NaN miss compares false with the allowance and would
    // otherwise be skipped as an entry that is met.
    if (is_finite(miss) && !below(allowance, miss)) continue;
    miss = miss - allowance;
    const Number own = magnitude(exact[i]);
    // The floor replaces only a smaller entry. With kSmallestNormal an exact 0 claimed as 2^-1040
    // measures 2^-1040 / 2^-1022 = 2^-18.
    const Number& size = below(own, floor_size) ? floor_size : own;
    // The size is zero only for an exact 0 under kNone, since the other floors are positive.
    // Leaving here keeps the division from a zero divisor.
    if (!is_finite(miss) || is_zero(size)) return std::nullopt;
    // The quotient is formed in Number and rounded afterwards, so Rationals lose nothing before
    // this step.
    largest = std::max(largest, rounded(miss / size));
  }
  return largest;
}

}  // namespace

std::optional<double> la_entrywise_deviation(std::span<const double> claimed, std::span<const double> exact,
                                             EntryFloor floor) {
  return largest_deviation(claimed, exact, floor);
}

std::optional<double> la_entrywise_deviation(const ExactRows& claimed, const ExactRows& exact, EntryFloor floor) {
  // Only the number of rows is compared here; the length of each row is compared by
  // largest_deviation.
  if (claimed.size() != exact.size()) return std::nullopt;
  double largest = 0.0;
  for (std::size_t i = 0; i < claimed.size(); ++i) {
    const std::optional<double> row =
        largest_deviation(std::span<const py::Rational>(claimed[i]), std::span<const py::Rational>(exact[i]), floor);
    if (!row) return std::nullopt;
    largest = std::max(largest, *row);
  }
  return largest;
}

// The sign is chosen for the vector as a whole: the claim (0.6, -0.8) against (-0.6, 0.8) measures
// 0, but (0.6, 0.8) against it does not, as one entry misses under either sign.
std::optional<double> la_entrywise_deviation_up_to_sign(std::span<const double> claimed,
                                                        std::span<const double> exact, EntryFloor floor) {
  std::vector<double> opposite(exact.begin(), exact.end());
  for (double& x : opposite) x = -x;
  const std::optional<double> same = la_entrywise_deviation(claimed, exact, floor);
  const std::optional<double> other = la_entrywise_deviation(claimed, opposite, floor);
  // One sign may give nothing while the other is good: a claim of 1.7e308 met exactly overflows
  // against -1.7e308, and the answer is still 0. Nothing is returned only when both fail.
  if (!same || !other) return same ? same : other;
  return std::min(*same, *other);
}

py::PyResult la_entrywise_residual(const py::Value& claimed, const py::Value& exact, EntryFloor floor) {
  const std::optional<ExactRows> claim = la_exact_rows(claimed);
  const std::optional<ExactRows> reference = la_exact_rows(exact);
  if (!claim || !reference) return la_get_fail_residual();
  // Both sides are exact here, so even the difference of two nearly equal floats is formed without
  // rounding.
  const std::optional<double> deviation = la_entrywise_deviation(*claim, *reference, floor);
  if (!deviation) return la_get_fail_residual();
  return py::Value::float64(*deviation);
}

}  // namespace qv::la
