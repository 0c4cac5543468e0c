// The shape of well-formed UTF-8, written once for every reader and writer of it: the bytes a lead
// byte opens, the length of the sequence a text starts with, and the continuation bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::unicode {

// The continuation bytes a UTF-8 lead byte needs, and the range of the first of them, as RFC 3629's
// table gives them: no overlong form, no surrogate, nothing past U+10FFFF (the later continuation
// bytes are 0x80 to 0xBF). count 0 for a byte that leads no sequence, ASCII included.
struct Utf8Lead {
  std::uint8_t count;
  std::uint8_t low;
  std::uint8_t high;
};
constexpr Utf8Lead unicode_utf8_lead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}
// The length (2 to 4) of the well-formed multibyte sequence that `text` starts with, or 0 when it
// starts with none (an ASCII byte, an ill-formed or truncated sequence, or nothing).
constexpr std::size_t unicode_multibyte_length(std::string_view text) {
  if (text.empty()) return 0;
  const Utf8Lead lead = unicode_utf8_lead(static_cast<unsigned char>(text.front()));
  if (lead.count == 0 || text.size() <= lead.count) return 0;
  for (std::size_t k = 1; k <= lead.count; ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (k == 1 ? byte < lead.low || byte > lead.high : byte < 0x80 || byte > 0xBF) return 0;
  }
  return std::size_t{lead.count} + 1;
}

// Whether a byte continues a sequence (0x80 to 0xBF) instead of starting a character: counting the
// bytes that are not is counting the characters of well-formed text.
constexpr bool unicode_is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a lead byte announces by its high bits alone, for stepping over text that is already
// known to be well formed (a Python str, a regular expression's subject): 1 for ASCII and for a
// continuation byte, which starts no sequence, 2 to 4 for a lead byte. unicode_multibyte_length
// is the one that checks the sequence.
constexpr std::size_t unicode_sequence_length(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
// The same for the byte at `at` (below text.size()), cut to the bytes the text has left.
constexpr std::size_t unicode_sequence_length_at(std::string_view text, std::size_t at) {
  return std::min(unicode_sequence_length(static_cast<unsigned char>(text[at])), text.size() - at);
}

}  // namespace qv::unicode
