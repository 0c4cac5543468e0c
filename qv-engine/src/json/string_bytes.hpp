// The bytes of a JSON string that need more than copying, on both sides: the reader and the writer
// copy runs and stop at the quote, the backslash, a control byte and a byte of 0x80 or more (of a
// multibyte character, whose UTF-8 each checks). Internal to this module.
#pragma once

#include <cstdint>
#include <string_view>

#include "json/byte_scan.hpp"

namespace qv::json::detail {

inline bool is_copied_as_is(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

inline constexpr auto kStringStopBytes = [](std::uint64_t word) {
  return bytes_equal(word, '"') | bytes_equal(word, '\\') | bytes_below(word, 0x20);
};

// The position of the first byte at or after `from` that is not copied as it is; text.size() when
// there is none.
inline std::size_t next_not_copied(std::string_view text, std::size_t from) {
  return find_sought_byte(text, from, kStringStopBytes);
}

// The same found one byte at a time: the reference the word-at-a-time scan is tested against.
inline std::size_t next_not_copied_bytewise(std::string_view text, std::size_t from) {
  while (from < text.size() && is_copied_as_is(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

}  // namespace qv::json::detail
