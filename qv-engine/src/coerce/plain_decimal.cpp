// The plain decimals lists are made of: a word-at-a-time reading that gives what the general one
// gives, and a reading a character at a time for the long texts.
#include "coerce/plain_decimal.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace qv::coerce {
namespace {

constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a plain decimal read one character at a time; see plain_decimal.
std::optional<double> plain_decimal_by_character(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  std::size_t places = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > kLargestExactInteger) return std::nullopt;  // 2^53 * 10 stays far inside 64 bits, so this is exact
    ++digits;
    if (point) ++places;
  }
  if (digits == 0 || places >= std::size(kPowersOfTen)) return std::nullopt;
  const double value = static_cast<double>(n) / kPowersOfTen[places];
  return negative ? -value : value;
}

// Whether all eight bytes of a word are ASCII digits: only a byte from 0x30 to 0x39 keeps a high
// nibble of 3 both as it is and with 6 added (a sum that carries out of its byte fails the first).
bool eight_digits(std::uint64_t word) {
  return ((word & 0xF0F0'F0F0'F0F0'F0F0) | (((word + 0x0606'0606'0606'0606) & 0xF0F0'F0F0'F0F0'F0F0) >> 4)) ==
         0x3333'3333'3333'3333;
}
// The value of eight ASCII digits of a little-endian word read in text order (the lowest byte is the
// first digit): neighbouring digits are paired, the pairs paired, then the fours, in three
// multiplications.
std::uint64_t eight_digits_value(std::uint64_t word) {
  word -= 0x3030'3030'3030'3030;
  word = word * 10 + (word >> 8);
  return (((word & 0x0000'00FF'0000'00FF) * (100 + (std::uint64_t{1000000} << 32))) +
          (((word >> 16) & 0x0000'00FF'0000'00FF) * (1 + (std::uint64_t{10000} << 32)))) >>
         32;
}

// Appends the digits of `text` to n (n * 10^size + their value) when every byte is an ASCII
// digit; false otherwise. The caller keeps the result below 10^19, so nothing overflows.
bool append_digits(std::string_view text, std::uint64_t& n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; text.size() - i >= 8; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      if (!eight_digits(word)) return false;
      n = n * 100'000'000 + eight_digits_value(word);
    }
  }
  for (; i < text.size(); ++i) {
    const auto d = static_cast<unsigned>(text[i] - '0');
    if (d > 9) return false;
    n = n * 10 + d;
  }
  return true;
}

}  // namespace

namespace detail {

// The value of a plain decimal, [+-] digits [. digits] with at least one digit, when its digits
// read as an integer n <= 2^53 with k <= 22 of them after the point: n and 10^k are then doubles and
// one IEEE division rounds n / 10^k once, to nearest, the correctly rounded value Python's float
// syntax reads (the classic fast path of decimal reading). None for any other text, which takes
// the full reading. A text of at most 19 digits (every number typed with up to 15 digits, the
// longest lists' entries) is read eight digits at a time: its integer stays below 10^19, so it
// cannot overflow and passes 2^53 exactly when the character reading would have stopped there,
// since the integer only grows as digits are appended. Longer texts, which may begin with any
// number of zeros, are read a character at a time.
std::optional<double> plain_decimal(std::string_view text) {
  constexpr std::size_t kDigitsWithoutOverflow = 19;
  std::string_view unsigned_part = text;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) unsigned_part.remove_prefix(1);
  if (unsigned_part.size() > kDigitsWithoutOverflow) return plain_decimal_by_character(text);
  // A short search for the point inline: the library's search is a call, as long as the reading.
  const auto point = static_cast<std::size_t>(std::ranges::find(unsigned_part, '.') - unsigned_part.begin());
  const std::string_view whole = unsigned_part.substr(0, point);
  const std::string_view fraction = point == unsigned_part.size() ? std::string_view() : unsigned_part.substr(point + 1);
  std::uint64_t n = 0;
  if (whole.size() + fraction.size() == 0 || !append_digits(whole, n) || !append_digits(fraction, n) ||
      n > kLargestExactInteger)
    return std::nullopt;
  const double value = static_cast<double>(n) / kPowersOfTen[fraction.size()];
  return negative ? -value : value;
}

}  // namespace detail

}  // namespace qv::coerce
