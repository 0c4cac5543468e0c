// The base-10 logarithm by reduction to the natural logarithm: x = f * 2^k gives
// log10(x) = k * log10(2) + ln(f) / ln(10), with log10(2) split in two parts so the product is exact.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "libm/libm.hpp"
#include "libm/mpfr_round.hpp"

namespace qv::libm {
namespace {

constexpr double smallest_normal = 0x1p-1022;
constexpr double two_to_54 = 0x1p54;  // brings any subnormal into the normal range
// 1 / ln(10), and log10(2) as a high part whose low 13 significand bits are zero (so that k times it is
// exact for every exponent k, which needs at most 11 bits) plus the remainder.
constexpr double inverse_ln10 = 0.4342944819032518;
constexpr double log10_2_high = 0.30102999566361177;
constexpr double log10_2_low = 3.694239077158931e-13;

constexpr std::uint64_t significand_mask = (std::uint64_t{1} << 52) - 1;
constexpr int exponent_bias = 1023;

}  // namespace

// Which reduction is used, and in which order its terms are added, decides the last bit, so both are
// fixed: every platform, and every subsystem reading digit counts off the result, sees the same one.
double libm_log10(double x) {
  int k = 0;
  if (x < smallest_normal) {
    if (x == 0) {
      detail::pole_note();
      return -std::numeric_limits<double>::infinity();
    }
    if (x < 0) {
      return detail::invalid_nan();
    }
    x *= two_to_54;
    k = -54;
  }
  if (!std::isfinite(x)) {  // +inf or NaN
    return x + x;
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  k += static_cast<int>(bits >> 52) - exponent_bias;
  // For x below 1 the significand is taken in [1/2, 1) rather than [1, 2), so that ln(f) and k have
  // the same sign and the sum below does not cancel.
  const int i = k < 0 ? 1 : 0;
  const double f =
      std::bit_cast<double>((bits & significand_mask) | (static_cast<std::uint64_t>(exponent_bias - i) << 52));
  const double y = k + i;
  const double z = y * log10_2_low + inverse_ln10 * libm_log(f);
  return z + y * log10_2_high;
}

}  // namespace qv::libm
