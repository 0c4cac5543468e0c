// Decimal digits of a double through std::to_chars in scientific form, whose shortest and precision
// modes are both correctly rounded; the conversion text is taken apart in place. The exact value of
// a short decimal, as people type numbers, has a path of a few double operations of its own.
#include "num/decimal.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qv::num {
namespace {

// Turns the text "d[.ddd]e(+|-)xx" that to_chars left at the start of out.text into the bare digits
// and the exponent; the point is squeezed out so that the digits stay where they are.
void split_scientific(DecimalDigits& out, const char* end) {
  char* const begin = out.text.data();
  const char* e = static_cast<const char*>(std::memchr(begin, 'e', static_cast<std::size_t>(end - begin)));
  assert(e != nullptr && e + 2 < end);
  int exponent = 0;
  std::from_chars(e + 2, end, exponent);
  out.exponent = e[1] == '-' ? -exponent : exponent;
  const auto mantissa = static_cast<unsigned>(e - begin);
  if (mantissa > 1) {
    assert(begin[1] == '.');
    std::memmove(begin + 1, begin + 2, mantissa - 2);
    out.count = mantissa - 1;
  } else {
    out.count = 1;
  }
}

// 10^0 to 10^17, each exact in a double.
constexpr std::array<double, 18> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// The few-places form's digits stay below 2^51.
constexpr std::uint64_t kLargestDigits = std::uint64_t{1} << 51;

}  // namespace

std::optional<ScaledDecimal> num_decimal_few_places(double magnitude) {
  assert(std::isfinite(magnitude) && magnitude > 0.0);
  // At k places the only whole number m that can read back as magnitude is the one nearest
  // magnitude * 10^k, and m / 10^k reads back exactly when the correctly rounded division (both
  // operands exact) gives magnitude again. Below 2^51 the product is off by at most 2^-3 and a
  // decimal that reads back lies within 2^-2 (in units of 10^-k) of the exact product, so within
  // 3/8 of the rounded one: it is the nearest whole number, never missed and the only one at its
  // k (and m < 2^51 is exact in a double). The answer is the fewest places that have one, among the
  // k whose product stays below 2^51, which covers every decimal of up to 15 digits.
  const auto reading_back = [magnitude](unsigned k) -> std::uint64_t {
    const double scaled = magnitude * kPowersOfTen[k];
    const auto m = static_cast<std::uint64_t>(scaled + 0.5);
    // A product just below 2^51 may round up to it, past the digits this form holds.
    if (m == 0 || m >= kLargestDigits) return 0;
    // A decimal that reads back lies within 3/8 of `scaled`, so the division is tried only then
    // (the difference is exact: m and `scaled` are within a factor of two of each other).
    const double gap = scaled - static_cast<double>(m);
    return gap > -0.375 && gap < 0.375 && static_cast<double>(m) / kPowersOfTen[k] == magnitude ? m : 0;
  };
  // The products below 2^51 are those of k = 0 to some `top`, since the product grows with k. With
  // magnitude in [2^e, 2^(e+1)) and e < 51, every k <= (50 - e) log10(2) qualifies (0.30102 is
  // below log10(2)); `top` is that or a little more.
  const int e = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  if (e >= 51) return std::nullopt;
  const unsigned last = static_cast<unsigned>(kPowersOfTen.size() - 1);
  unsigned top = std::min<unsigned>(static_cast<unsigned>((50 - e) * 30102 / 100000), last);
  while (top < last && magnitude * kPowersOfTen[top + 1] < 0x1p51) ++top;
  // A decimal of k places is one of k + 1 places too, so none at the top means none at all. One
  // at k < top reads back at the top as m 10^(top - k), which is then the top's only candidate:
  // the fewest places are the top's less the trailing zeros of its digits.
  std::uint64_t digits = reading_back(top);
  if (digits == 0) return std::nullopt;
  while (top > 0 && digits % 10 == 0) {
    digits /= 10;
    --top;
  }
  return ScaledDecimal{digits, top};
}

DecimalParts num_decimal_parts(double magnitude) {
  if (const std::optional<ScaledDecimal> few = num_decimal_few_places(magnitude))
    return {few->digits, -static_cast<int>(few->places)};
  const DecimalDigits decimal = num_decimal_shortest(magnitude);
  DecimalParts out;
  for (char d : decimal.digits()) out.digits = out.digits * 10 + static_cast<std::uint64_t>(d - '0');
  out.scale = decimal.exponent - static_cast<int>(decimal.count) + 1;
  return out;
}

DecimalDigits num_decimal_shortest(double magnitude) {
  assert(std::isfinite(magnitude) && magnitude > 0.0);
  DecimalDigits out;
  char* const first = out.text.data();
  const auto result = std::to_chars(first, first + out.text.size(), magnitude, std::chars_format::scientific);
  assert(result.ec == std::errc{});
  split_scientific(out, result.ptr);
  return out;
}

DecimalDigits num_decimal_rounded(double magnitude, unsigned n) {
  assert(std::isfinite(magnitude) && magnitude > 0.0);
  assert(n >= 1 && n <= kExactDigitsMax);
  DecimalDigits out;
  char* const first = out.text.data();
  const auto result = std::to_chars(first, first + out.text.size(), magnitude, std::chars_format::scientific,
                                    static_cast<int>(n) - 1);
  assert(result.ec == std::errc{});
  split_scientific(out, result.ptr);
  return out;
}

}  // namespace qv::num
