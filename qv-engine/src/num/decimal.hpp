// The decimal scientific form of a double, in the two roundings that every number text starts from:
// the shortest digits that read back as the same double, and the exact value rounded to n digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::num {

// The exact decimal expansion of any double has at most 767 significant digits (the largest
// subnormal, (2^52 - 1) * 2^-1074, has that many), so rounding to more digits than this only appends
// zeros: a digit count above it is never needed to tell two texts apart.
inline constexpr unsigned kExactDigitsMax = 767;

// A positive finite value written as d1.d2...dn times ten to the power `exponent`, with d1 not zero.
// The digits are ASCII; `count` is n, between 1 and kExactDigitsMax.
struct DecimalDigits {
  // Sized for the conversion text it is made from: the digits, the point and an exponent "e-324".
  std::array<char, kExactDigitsMax + 8> text;
  unsigned count = 0;
  int exponent = 0;

  std::string_view digits() const { return {text.data(), count}; }
};

// The fewest digits whose value reads back (correctly rounded) as `magnitude`, and among those the
// one nearest the exact value; never with trailing zeros. `magnitude` must be finite and above zero.
DecimalDigits num_decimal_shortest(double magnitude);

// The shortest digits of a short decimal as a whole number over a power of ten: `magnitude` is
// the double nearest to digits / 10^places, and no decimal with fewer places reads back as it.
struct ScaledDecimal {
  std::uint64_t digits = 0;  // below 2^51
  unsigned places = 0;       // at most 17
};

// The shortest digits of `magnitude` (finite, above zero) as a ScaledDecimal when they make a whole
// number below 2^51 (every decimal of up to 15 digits) over at most 17 places, as typed numbers
// ("2.5", "-0.125", "1234.567") do; otherwise none. Exact arithmetic on doubles, no conversion text.
std::optional<ScaledDecimal> num_decimal_few_places(double magnitude);

// The shortest digits of `magnitude` (finite, above zero) as a whole number times 10^scale: at most
// 17 digits, so they fit a machine word. The few-places form where it applies, the conversion text
// otherwise; both give the one shortest decimal.
struct DecimalParts {
  std::uint64_t digits = 0;
  int scale = 0;
};
DecimalParts num_decimal_parts(double magnitude);

// Exactly n digits (trailing zeros kept): the exact binary value of `magnitude` correctly rounded,
// ties to the even digit; a carry raises the exponent (9.9996 to 4 digits is 1.000 times 10^1).
// `magnitude` must be finite and above zero, n between 1 and kExactDigitsMax.
DecimalDigits num_decimal_rounded(double magnitude, unsigned n);

}  // namespace qv::num
