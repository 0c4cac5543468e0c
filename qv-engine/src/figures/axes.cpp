// Axis mapping and tick values.
#include "figures/axes.hpp"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "libm/libm.hpp"

namespace qv::figures {

AxisScale figures_horizontal_axis(double lo, double hi, bool log) {
  return AxisScale{lo, hi, kPlotLeft, kPlotRight, log};
}

AxisScale figures_vertical_axis(double lo, double hi, bool log) {
  return AxisScale{lo, hi, kPlotBottom, kPlotTop, log};
}

double figures_axis_map(const AxisScale& scale, double v) {
  double u = 0.0;
  if (scale.log) {
    const double l = libm::libm_log10(scale.lo);
    u = (libm::libm_log10(v) - l) / (libm::libm_log10(scale.hi) - l);
  } else {
    u = (v - scale.lo) / (scale.hi - scale.lo);
    if (!std::isfinite(scale.hi - scale.lo) && std::isfinite(scale.lo) && std::isfinite(scale.hi))
      u = (v / 2.0 - scale.lo / 2.0) / (scale.hi / 2.0 - scale.lo / 2.0);
  }
  return scale.px_lo + u * (scale.px_hi - scale.px_lo);
}

namespace {

constexpr int kTicksMax = 12;
constexpr double kLogDecadesShown = 6.0;

// 32-bit with saturation; NaN is 0.
std::int32_t saturate_int32(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

// 10^308 is the largest power of ten a float holds; the subnormal ones are reached from 1e-300,
// and below the smallest of them they round to 0.
constexpr std::int64_t kLargestDecade = 308;
constexpr std::int64_t kSubnormalBaseDecade = -300;
constexpr double kSubnormalBasePower = 1e-300;
constexpr std::int64_t kSmallestSubnormalDecade = -323;

// 10^e by repeated squaring; a negative e is the reciprocal of 10^|e|, rounded once. Below 1e-308
// 10^|e| would pass the largest float and its reciprocal be 0, whose decade lies nowhere on the
// axis: those powers are 10^(e + 300) times 1e-300, rounded to the subnormal they stand for (0
// below the smallest one).
double power_of_ten(std::int64_t e) {
  if (e < kSmallestSubnormalDecade) return 0.0;
  if (e < -kLargestDecade) return power_of_ten(e - kSubnormalBaseDecade) * kSubnormalBasePower;
  std::uint64_t n = static_cast<std::uint64_t>(e < 0 ? -e : e);
  double base = 10.0;
  double result = 1.0;
  while (n > 0) {
    if (n & 1U) result *= base;
    base *= base;
    n >>= 1U;
  }
  return e < 0 ? 1.0 / result : result;
}

// The nice step times the magnitude 10^e of a linear axis. Among the subnormals 10^e itself is
// off by up to a few tenths of a percent (1e-321 is held as 9.98e-322), and five times it would
// put ticks at -2.994e-320 where -3e-320 is meant: there the step is rounded once from the exact
// product.
double nice_step(double nice, double mag, double exponent) {
  if (mag >= std::numeric_limits<double>::min() || !std::isfinite(exponent)) return mag * nice;
  return nice * libm::libm_pow(10.0, exponent - static_cast<double>(kSubnormalBaseDecade)) * kSubnormalBasePower;
}

// The round step of a linear axis over lo..hi (hi - lo > 0, or finite ends wider apart than the
// largest float).
double linear_step(double lo, double hi, bool wide) {
  const double raw = wide ? (hi / 2.0 - lo / 2.0) / 2.5 : (hi - lo) / 5.0;
  const double exponent = std::floor(libm::libm_log10(raw));
  const double mag = libm::libm_pow(10.0, exponent);
  const double f = raw / mag;
  const double nice = f < 1.5 ? 1.0 : f < 3.0 ? 2.0 : f < 7.0 ? 5.0 : 10.0;
  return nice_step(nice, mag, exponent);
}

std::vector<double> linear_ticks(double lo, double hi) {
  const double d = hi - lo;
  // Finite ends more than the largest float apart: the step from the halved range, and no tick
  // beyond the largest float.
  const bool wide = std::isinf(d) && std::isfinite(lo) && std::isfinite(hi);
  if (!(d > 0.0) || (std::isinf(d) && !wide)) return {lo};
  const double step = linear_step(lo, hi, wide);
  const double eps = 1e-9 * step;
  const double limit = wide ? hi : hi + eps;
  std::vector<double> ticks;
  double t = std::ceil(lo / step) * step;
  for (int k = 0; k < kTicksMax; ++k) {
    if (!(t <= limit)) break;
    // A subnormal step has no tolerance left (1e-9 of it is 0): a tick at zero is written as
    // positive zero all the same.
    ticks.push_back(std::fabs(t) < eps || t == 0.0 ? 0.0 : t);
    // A step below half a unit in the last place of t leaves it where it is: one tick, not twelve
    // at one spot.
    const double next = t + step;
    if (next == t) break;
    t = next;
  }
  return ticks;
}

std::vector<double> log_ticks(double lo, double hi) {
  const std::int32_t e_lo = saturate_int32(std::ceil(libm::libm_log10(lo)));
  const std::int32_t e_hi = saturate_int32(std::floor(libm::libm_log10(hi)));
  if (e_hi < e_lo) return {std::sqrt(hi / lo) * lo};
  std::int64_t n = static_cast<std::int64_t>(e_hi) - e_lo + 1;
  if (n < 2) n = 1;
  const std::int64_t stride = std::max<std::int64_t>(
      static_cast<std::int64_t>(std::ceil(static_cast<double>(n) / kLogDecadesShown)), 1);
  std::vector<double> ticks;
  // A decade below every positive float (an axis from 0) has no place on the axis.
  for (std::int64_t e = e_lo; e <= e_hi; e += stride)
    if (const double t = power_of_ten(e); t > 0.0) ticks.push_back(t);
  return ticks;
}

}  // namespace

std::vector<double> figures_axis_ticks(const AxisScale& scale) {
  return scale.log ? log_ticks(scale.lo, scale.hi) : linear_ticks(scale.lo, scale.hi);
}

namespace {

// From 2^53 on every float is a whole number; below 2^63 it fits the integers the ticks are
// counted in.
constexpr double kWholeFloats = 0x1p53;
constexpr double kCountedMax = 0x1p62;

std::string whole_number_text(__int128 n) {
  const bool negative = n < 0;
  unsigned __int128 u = negative ? static_cast<unsigned __int128>(-n) : static_cast<unsigned __int128>(n);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u != 0);
  return negative ? "-" + digits : digits;
}

}  // namespace

std::optional<std::vector<WholeTick>> figures_whole_ticks(const AxisScale& scale) {
  const double lo = scale.lo;
  const double hi = scale.hi;
  if (scale.log || !(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  const double low_size = std::min(std::fabs(lo), std::fabs(hi));
  const double high_size = std::max(std::fabs(lo), std::fabs(hi));
  if ((lo < 0.0) != (hi < 0.0) || low_size < kWholeFloats || high_size >= kCountedMax) return std::nullopt;
  const double step = linear_step(lo, hi, false);
  const double spacing = std::nextafter(high_size, INFINITY) - high_size;
  if (!(step >= 1.0) || std::fmod(step, spacing) == 0.0) return std::nullopt;
  const auto low = static_cast<__int128>(lo);
  const auto high = static_cast<__int128>(hi);
  const auto s = static_cast<__int128>(step);
  const __int128 origin = std::isfinite(scale.mark) && lo <= scale.mark && scale.mark <= hi
                              ? static_cast<__int128>(scale.mark)
                              : 0;
  // The first multiple of the step from the origin at or above the low end.
  __int128 first = origin + (low - origin) / s * s;
  if (first < low) first += s;
  std::vector<WholeTick> ticks;
  for (__int128 t = first; t <= high && ticks.size() < static_cast<std::size_t>(kTicksMax); t += s)
    ticks.push_back({static_cast<double>(t - low), whole_number_text(t)});
  return ticks;
}

std::pair<AxisScale, AxisScale> figures_equal_unit_axes(double cx, double cy, double span) {
  const double half = 0.58 * span;
  const double half_x = kPlotWidth * half / kPlotHeight;
  auto widen = [](double lo, double hi) {
    // A window reaching past the float range ends at its largest float (the unit then differs
    // slightly between the axes, which only values near the top of the floats can show).
    constexpr double kMax = std::numeric_limits<double>::max();
    lo = std::max(lo, -kMax);
    hi = std::min(hi, kMax);
    if (!(lo < hi && (std::isfinite(hi - lo) || (std::isfinite(lo) && std::isfinite(hi))))) {
      const double d = lo == 0.0 ? 1.0 : 0.1 * std::fabs(lo);
      lo -= d;
      hi += d;
    }
    return std::pair{lo, hi};
  };
  const auto [xlo, xhi] = widen(cx - half_x, cx + half_x);
  const auto [ylo, yhi] = widen(cy - half, cy + half);
  return {figures_horizontal_axis(xlo, xhi), figures_vertical_axis(ylo, yhi)};
}

std::pair<double, double> figures_add_margin(double lo, double hi, double share) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const double range = hi - lo;
  const double w = std::isfinite(range) ? share * range : 2.0 * (share * (hi / 2.0 - lo / 2.0));
  return {std::max(lo - w, -kMax), std::min(hi + w, kMax)};
}

double figures_middle(double lo, double hi) {
  const double middle = (lo + hi) / 2.0;
  return std::isfinite(middle) ? middle : lo / 2.0 + hi / 2.0;
}

bool figures_range_is_flat(double lo, double hi) {
  if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return true;
  return hi - lo <= kFlatShare * std::max(std::fabs(lo), std::fabs(hi));
}

std::pair<double, double> figures_extent(std::span<const double> values) {
  double lo = INFINITY;
  double hi = -INFINITY;
  for (const double v : values)
    if (!std::isnan(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  return {lo, hi};
}

}  // namespace qv::figures
