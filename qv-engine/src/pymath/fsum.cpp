// math.fsum: exact summation into non-overlapping partial sums of increasing magnitude, then one
// correctly rounded (half-even) total; infinities and NaNs are summed on their own.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "py/convert.hpp"
#include "py/iter.hpp"
#include "pymath/math.hpp"

namespace qv::pymath {
namespace {

// |x| as an integer that orders finite doubles as their magnitudes do (the bits below the sign).
std::uint64_t magnitude_bits(double x) { return std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63); }

// Adds a finite x to the partials, keeping them exact: each step splits x + y into its rounded
// sum and the exact error of that rounding. Returns false when the running total overflows, which
// only finite elements can reach here.
bool add_to_partials(std::vector<double>& partials, double x) {
  std::size_t kept = 0;
  for (const double y : partials) {
    const bool y_larger = magnitude_bits(y) > magnitude_bits(x);
    const double big = y_larger ? y : x;
    const double small = y_larger ? x : y;
    const double hi = x + y;
    const double lo = small - (hi - big);
    if (lo != 0.0) partials[kept++] = lo;
    x = hi;
  }
  partials.resize(kept);
  partials.push_back(x);
  return std::isfinite(x);
}

// The partials summed from the top while that stays exact; then, when the first inexact step
// lands exactly half-way, the partials below decide the direction (so fsum([1e-16, 1, 1e16])
// rounds up to 1.0000000000000002e16).
double round_partials(const std::vector<double>& partials) {
  if (partials.empty()) return 0.0;
  std::size_t n = partials.size();
  double hi = partials[--n];
  double lo = 0.0;
  while (n > 0) {
    const double old_hi = hi;
    const double y = partials[--n];
    hi = old_hi + y;
    lo = y - (hi - old_hi);
    if (lo != 0.0) break;
  }
  if (n > 0 && ((lo < 0.0 && partials[n - 1] < 0.0) || (lo > 0.0 && partials[n - 1] > 0.0))) {
    const double y = lo * 2.0;
    const double x = hi + y;
    if (x - hi == y) hi = x;
  }
  return hi;
}

// One fsum's running state. Infinities and NaNs among the elements are summed apart, as Python
// does: infinities of one sign give that infinity, a NaN or infinities of both signs give NaN (where
// Python raises for the latter, a NaN here keeps fsum a total function), and a finite sum that
// overflows on the way is the Overflow error.
class FsumTotal {
 public:
  explicit FsumTotal(std::vector<double>& partials) : partials_(partials) { partials_.clear(); }

  // False when the finite sum overflowed.
  bool add(double x) {
    if (!std::isfinite(x)) {
      special_sum_ += x;
      any_special_ = true;
      partials_.clear();  // the finite part no longer decides the total, but may still overflow
      return true;
    }
    return add_to_partials(partials_, x);
  }
  double total() const { return any_special_ ? special_sum_ : round_partials(partials_); }

 private:
  std::vector<double>& partials_;
  double special_sum_ = 0.0;
  bool any_special_ = false;
};

// Python words this one overflow, unlike the range errors of the other math functions.
py::PyError intermediate_overflow() { return {py::PyErrorKind::Overflow, "intermediate overflow in fsum"}; }

}  // namespace

PyResult py_fsum(const Value& iterable) {
  const auto elements = py::py_iter_collect(iterable);
  if (!elements) return std::unexpected(elements.error());
  std::vector<double> partials;
  FsumTotal sum(partials);
  for (const Value& element : *elements) {
    const py::PyResultOf<double> x = py::py_as_f64(element);
    if (!x) return std::unexpected(x.error());
    if (!sum.add(*x)) return std::unexpected(intermediate_overflow());
  }
  return Value::float64(sum.total());
}

namespace {

// The exact total of a few terms of like size, as one 128-bit integer. Each nonzero term is m 2^q
// (m below 2^53); when every q is within 64 of the largest, Q, the terms are whole multiples of
// 2^(Q - 64) below 2^117, and up to 256 of them add up exactly in a signed 128-bit integer, which is
// then rounded once, half to even. That is the total the partials give. Terms spread wider, totals
// that are zero (whose sign the partials decide), subnormal or near the float range (where the
// partials could overflow on the way), and anything not finite are left to the partials.
std::optional<double> fixed_point_total(std::span<const double> terms) {
  constexpr std::size_t kMostTerms = 256;
  constexpr int kWindow = 64;
  constexpr int kLargestExponent = 960;  // every partial then stays far below the largest float
  if (terms.empty() || terms.size() > kMostTerms) return std::nullopt;
  int largest = std::numeric_limits<int>::min();
  for (const double x : terms) {
    const std::uint64_t bits = magnitude_bits(x);
    if (bits == 0) continue;
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0x7ff) return std::nullopt;
    largest = std::max(largest, std::max(biased, 1) - 1075);
  }
  if (largest == std::numeric_limits<int>::min() || largest > kLargestExponent) return std::nullopt;
  const int base = largest - kWindow;
  __int128 total = 0;
  for (const double x : terms) {
    const std::uint64_t bits = magnitude_bits(x);
    if (bits == 0) continue;
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (biased == 0 ? 0 : std::uint64_t{1} << 52);
    const int shift = std::max(biased, 1) - 1075 - base;
    if (shift < 0) return std::nullopt;
    const __int128 scaled = static_cast<__int128>(mantissa) << shift;
    total += std::signbit(x) ? -scaled : scaled;
  }
  if (total == 0) return std::nullopt;
  const bool negative = total < 0;
  const unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(total) : static_cast<unsigned __int128>(total);
  const std::uint64_t high = static_cast<std::uint64_t>(magnitude >> 64);
  const int length = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(magnitude));
  std::uint64_t kept;
  int exponent = base;  // the total is kept 2^exponent, kept of 53 bits
  if (length <= 53) {
    kept = static_cast<std::uint64_t>(magnitude) << (53 - length);
    exponent -= 53 - length;
  } else {
    const int drop = length - 53;
    kept = static_cast<std::uint64_t>(magnitude >> drop);
    const unsigned __int128 rest = magnitude & ((static_cast<unsigned __int128>(1) << drop) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    exponent += drop;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    if (kept == std::uint64_t{1} << 53) {
      kept >>= 1;
      ++exponent;
    }
  }
  const int leading = exponent + 52;  // the total lies in [2^leading, 2^(leading + 1))
  if (leading < -1022 || leading > 1023) return std::nullopt;
  const std::uint64_t bits = (static_cast<std::uint64_t>(leading + 1023) << 52) | (kept & ((std::uint64_t{1} << 52) - 1));
  return std::bit_cast<double>(bits | (negative ? std::uint64_t{1} << 63 : 0));
}

}  // namespace

py::PyResultOf<double> pymath_fsum_doubles(std::span<const double> terms) {
  if (const std::optional<double> total = fixed_point_total(terms)) return *total;
  // The partials' storage is kept for the thread's next sum: a matrix product asks for one per entry.
  thread_local std::vector<double> partials;
  FsumTotal sum(partials);
  for (const double x : terms)
    if (!sum.add(x)) return std::unexpected(intermediate_overflow());
  return sum.total();
}

}  // namespace qv::pymath
