// Shared pieces of the coercion readers: message assembly, the two kinds of refusal, Unicode
// trimming and the count bounds. Internal to this module.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "coerce/input_spec.hpp"
#include "coerce/input_value.hpp"
#include "coerce/plain_decimal.hpp"
#include "json/byte_scan.hpp"
#include "unicode/unicode.hpp"

namespace qv::coerce::detail {

using json::bytes_at_least;
using json::bytes_equal;
using json::find_sought_byte;

// The separators of number tokens below 0x80: ",", ";" and the ASCII White_Space (tab, line feed,
// vertical tab, form feed, carriage return, space).
inline constexpr auto kNumberSeparatorBytes = [](std::uint64_t word) {
  return bytes_equal(word, ',') | bytes_equal(word, ';') | bytes_equal(word, ' ') |
         (bytes_at_least(word, 0x09) & ~bytes_at_least(word, 0x0E));
};

// The separators of matrix rows below 0x80: ";" and the ASCII line breaks (LF, VT, FF, CR).
inline constexpr auto kRowSeparatorBytes = [](std::uint64_t word) {
  return bytes_equal(word, ';') | (bytes_at_least(word, 0x0A) & ~bytes_at_least(word, 0x0E));
};

// The minus sign U+2212, read as "-" in every number a user types.
inline constexpr std::string_view kMinusSign = "\u2212";

// The parts joined into one message.
std::string message(std::initializer_list<std::string_view> parts);

inline std::unexpected<CoerceRefusal> refuse(std::string text) { return std::unexpected(CoerceRefusal{std::move(text)}); }
inline std::unexpected<CoerceRefusal> refuse_shape() { return std::unexpected(CoerceRefusal{std::nullopt}); }

// The text without leading and trailing Unicode White_Space.
std::string_view trim(std::string_view text);

// "{symbol}: needs at least {min} entries, got {count}" or "... allows at most ...", or nothing.
std::optional<std::string> count_refusal(const InputSpec& spec, std::size_t count);

// The text with its thousands separators dropped, or none when a comma in it is no thousands
// separator. A comma is one only inside the whole part of a number, after a sign ("+", "-" or
// U+2212) and a first group of one to three digits, between groups of exactly three digits:
// "1,000", "-12,345.5" and "1,000,000" read; "1,5", "6,4", "1,0000", ",5" and "1.5,0" do not, since
// a user who writes 1,5 may well mean 1.5. A text without a comma comes back unchanged.
std::optional<std::string> without_thousands_separators(std::string_view text);

// The part of a text that holds its number tokens: trimmed, one enclosing "[" "]" pair removed.
inline std::string_view number_token_span(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  return text;
}

// Calls token(piece) for each number token of a text, as split_number_tokens cuts it (trimmed, one
// enclosing "[" "]" pair removed, cut at White_Space, "," and ";"), without collecting them.
// The ASCII separators are found eight bytes at a time; a code point beyond ASCII is decoded where
// it starts, so the cuts fall where a walk over the code points one by one puts them (a multi-byte
// sequence spans only continuation bytes, never an ASCII one).
template <class Token>
void for_each_number_token(std::string_view text, Token&& token) {
  text = number_token_span(text);
  std::size_t start = 0;
  for (std::size_t i = 0; (i = find_sought_byte(text, i, kNumberSeparatorBytes)) < text.size();) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      const unicode::CodePoint c = unicode::unicode_decode(text.substr(i));
      if (!unicode::unicode_is_white_space(c.value)) {
        i += c.length;
        continue;
      }
      length = c.length;
    }
    if (i > start) token(text.substr(start, i - start));
    i += length;
    start = i;
  }
  if (text.size() > start) token(text.substr(start));
}

// The number of tokens for_each_number_token finds in a text.
std::size_t number_token_count(std::string_view text);

// One item of a JSON list as the readers see it: a number as Int when its text is a 64-bit
// integer, else Float (NaN when not finite); a string as Text; anything else stays Json. The view
// borrows from `item`.
InputRef json_item_ref(const json::JsonValue& item);

}  // namespace qv::coerce::detail
