// Finding the next byte of a small ASCII set in a UTF-8 text eight bytes at a time, for the JSON
// reader and writer and for the list readers of coerce. A byte of 0x80 or more stops the scan too,
// and the caller decodes or checks the code point that starts there.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv::json {

inline constexpr std::uint64_t kEveryByte = 0x0101'0101'0101'0101;
inline constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;

// A byte mask in the bytes' high bits: set for each byte below 0x80 that equals `v` (below 0x80).
// The sum of two 7-bit values never carries out of its byte, so each ASCII byte is told apart on
// its own; above a byte of 0x80 or more the carries may mark any byte, which is why a scan trusts
// only the bytes below the lowest such byte.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char v) {
  return ~((word ^ (kEveryByte * v)) + kEveryByte * 0x7F) & kHighBits;
}

// The same for each byte below 0x80 that is at least `t` (1 to 0x80).
constexpr std::uint64_t bytes_at_least(std::uint64_t word, unsigned char t) {
  return (word + kEveryByte * static_cast<unsigned char>(0x80 - t)) & kHighBits;
}

// The same for each byte below `t` (1 to 0x80).
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char t) {
  return ~bytes_at_least(word, t) & kHighBits;
}

// The position of the first byte at or after `from` that is 0x80 or more or that `sought` marks;
// text.size() when there is none. `sought(word)` marks the bytes of one word as bytes_equal does,
// exactly below the lowest byte of 0x80 or more. The last few bytes are looked at one by one, each
// as the lowest byte of a word of its own, whose mark is exact since carries only run upwards.
template <class Sought>
std::size_t find_sought_byte(std::string_view text, std::size_t from, Sought sought) {
  for (; text.size() - from >= 8; from += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + from, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    if (const std::uint64_t found = (word & kHighBits) | sought(word))
      return from + static_cast<std::size_t>(std::countr_zero(found)) / 8;
  }
  for (; from < text.size(); ++from) {
    const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(text[from]));
    if ((((byte & kHighBits) | sought(byte)) & 0x80) != 0) return from;
  }
  return text.size();
}

}  // namespace qv::json
