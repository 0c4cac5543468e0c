// The bytes of a JSON string that need more than copying, on both sides: nlohmann's lexer copies a
// string's bytes into its token one at a time, the writer copies runs, and both stop at the quote,
// the backslash, a control byte and a byte of 0x80 or more (of a multibyte character, whose UTF-8
// each checks). Internal to this module.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv::json::detail {

inline bool is_copied_as_is(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The position of the first byte at or after `from` that is not copied as it is; text.size() when
// there is none. Eight bytes are tested at once: for a word x, (x - 0x01..01 * n) & ~x & 0x80..80
// is nonzero exactly when some byte is below n (n <= 0x80), since a borrow starts only at such a
// byte; a byte equal to c is a zero byte of x ^ c.
inline std::size_t next_not_copied(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const auto any_below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x & kHigh; };
  std::size_t i = from;
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t x = 0;
    std::memcpy(&x, text.data() + i, sizeof x);
    if (((x & kHigh) | any_below(x, 0x20) | any_below(x ^ (kOnes * '"'), 1) | any_below(x ^ (kOnes * '\\'), 1)) != 0)
      break;
  }
  for (; i < text.size(); ++i) {
    if (!is_copied_as_is(static_cast<unsigned char>(text[i]))) return i;
  }
  return text.size();
}

}  // namespace qv::json::detail
