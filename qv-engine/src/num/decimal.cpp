// Decimal digits of a double through std::to_chars in scientific form, whose shortest and precision
// modes are both correctly rounded; the conversion text is taken apart in place. The exact value of
// a short decimal, as people type numbers, has a path of a few double operations of its own, which
// the shortest digits take too where it answers: it finds the same one decimal (see
// num_decimal_shortest), so every text made from them is unchanged.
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
// and the exponent; the point is squeezed out so that the digits stay where they are. A double's
// decimal exponent has two or three digits as to_chars writes it (-324 to 308, at least two), so
// the "e" is found from the end.
void split_scientific(DecimalDigits& out, const char* end) {
  char* const begin = out.text.data();
  const char* const e = end[-4] == 'e' ? end - 4 : end - 5;
  assert(*e == 'e' && e > begin);
  int exponent = 0;
  for (const char* d = e + 2; d < end; ++d) exponent = exponent * 10 + (*d - '0');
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

// 10^0 to 10^15 as whole numbers: a whole number below 2^51 has n digits when it is below 10^n.
constexpr std::array<std::uint64_t, 16> kPowersOfTenWhole = [] {
  std::array<std::uint64_t, 16> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// The eight digits of x < 10^8 (leading zeros kept) as ASCII in text order, eight lanes of one
// word: x is cut into two halves of four digits, each half into two pairs, each pair into two
// digits, every lane at once. The quotients by 100 and 10 are multiplications and shifts, exact
// below 43,699 and 179, which the lanes (below 10^4 and 100) stay under; no lane's product reaches
// the next lane.
std::uint64_t eight_digits_text(std::uint32_t x) {
  std::uint64_t lanes = (x / 10000) | (static_cast<std::uint64_t>(x % 10000) << 32);
  std::uint64_t quotients = ((lanes * 5243) >> 19) & 0x0000'007F'0000'007F;
  lanes = quotients | ((lanes - quotients * 100) << 16);
  quotients = ((lanes * 103) >> 10) & 0x000F'000F'000F'000F;
  lanes = quotients | ((lanes - quotients * 10) << 8);
  lanes += 0x3030'3030'3030'3030;
  if constexpr (std::endian::native == std::endian::big) lanes = std::byteswap(lanes);
  return lanes;
}

// The digits of a few-places form as DecimalDigits: m written out (at most 16 digits, as m < 2^51)
// without its trailing zeros, which only a whole number (no places) still has, and the exponent of
// its first digit.
DecimalDigits few_places_digits(ScaledDecimal few) {
  constexpr std::uint64_t kTenToEight = 100'000'000;
  char written[16];
  const std::uint64_t halves[2] = {eight_digits_text(static_cast<std::uint32_t>(few.digits / kTenToEight)),
                                   eight_digits_text(static_cast<std::uint32_t>(few.digits % kTenToEight))};
  std::memcpy(written, halves, sizeof written);
  // The digit count from the bit width: bits * 1233 / 4096 is floor(bits log10 2) or one less.
  const auto estimate = static_cast<unsigned>(std::bit_width(few.digits)) * 1233 >> 12;
  const unsigned length = estimate + (few.digits >= kPowersOfTenWhole[estimate] ? 1 : 0);
  const char* const first = written + 16 - length;
  DecimalDigits out;
  out.exponent = static_cast<int>(length) - 1 - static_cast<int>(few.places);
  out.count = length;
  if (few.places == 0)
    while (first[out.count - 1] == '0') --out.count;
  std::memcpy(out.text.data(), first, length);
  return out;
}

// The shortest digits through the conversion text, for any positive finite double.
DecimalDigits shortest_by_conversion(double magnitude) {
  DecimalDigits out;
  char* const first = out.text.data();
  const auto result = std::to_chars(first, first + out.text.size(), magnitude, std::chars_format::scientific);
  assert(result.ec == std::errc{});
  split_scientific(out, result.ptr);
  return out;
}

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
  const DecimalDigits decimal = shortest_by_conversion(magnitude);
  DecimalParts out;
  for (char d : decimal.digits()) out.digits = out.digits * 10 + static_cast<std::uint64_t>(d - '0');
  out.scale = decimal.exponent - static_cast<int>(decimal.count) + 1;
  return out;
}

// The few-places form, where it answers, is the shortest decimal. Every decimal that reads back as
// `magnitude` lies in its rounding interval, which reaches less than 2^-2 units of the k-th place
// to either side at every k the form tries, so holds at most one decimal of k places. Let k0 be the fewest places of
// any decimal in it and m0 / 10^k0 that decimal (the form's answer). A decimal d 10^s (d without
// trailing zeros) has d's digit count (its leading exponent) - s + 1, and all of the interval's
// decimals share a leading exponent unless it holds a power of ten. Without one: for k0 > 0 every
// decimal there has s <= -k0 and only m0 / 10^k0 has s = -k0 (m0 ends in no zero, or it would have
// fewer places), and for k0 = 0 the only whole number there is m0 and every other decimal has s < 0;
// either way m0 / 10^k0 alone has the fewest digits. With a power of ten there, it is the only one
// of one digit (the next, 9 or 2 times a power of ten, is 10% away where the interval is 2^-52 wide)
// and has the fewest places too. So the shortest decimal is unique, to_chars's tie rule never
// applies, and both give the same digits; the exponents it spans (-17 to 15) are written in two
// digits, so fewest digits is also the shortest text to_chars looks for.
DecimalDigits num_decimal_shortest(double magnitude) {
  assert(std::isfinite(magnitude) && magnitude > 0.0);
  if (const std::optional<ScaledDecimal> few = num_decimal_few_places(magnitude)) return few_places_digits(*few);
  return shortest_by_conversion(magnitude);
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
