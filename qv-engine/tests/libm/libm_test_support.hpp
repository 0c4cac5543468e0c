// Helpers shared by the libm tests: comparing doubles bit for bit and measuring ulp distances.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace qv::libm::testing {

// Doubles the same in every bit, except that all NaNs count as equal: zero signs matter.
inline bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b);
  }
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The number of doubles strictly between a and b, plus one (0 when equal, with +0 and -0 equal).
// Both must be non-NaN.
inline std::uint64_t ulp_distance(double a, double b) {
  // Maps doubles onto integers in the same order, adjacent doubles onto adjacent integers.
  auto ordinal = [](double d) {
    const auto bits = std::bit_cast<std::int64_t>(d);
    return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
  };
  const std::int64_t oa = ordinal(a);
  const std::int64_t ob = ordinal(b);
  const auto ua = static_cast<std::uint64_t>(oa);
  const auto ub = static_cast<std::uint64_t>(ob);
  return oa > ob ? ua - ub : ub - ua;  // unsigned, so opposite infinities do not overflow
}

inline std::string show(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", d, d);
  return text;
}

}  // namespace qv::libm::testing
