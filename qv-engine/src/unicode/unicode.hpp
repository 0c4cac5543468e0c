// Unicode character properties and UTF-8 code points, shared by the value runtime and the question
// reader: White_Space as a fixed list, Alphabetic, Uppercase and Lowercase from the Unicode
// Character Database (through ICU), and full lower-casing of a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point read from UTF-8 and the number of bytes it took. Ill-formed bytes (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF) read as
// U+FFFD one byte at a time, so a decoding loop always advances and never fails.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};

namespace detail {
CodePoint decode_multibyte(std::string_view text);
bool is_white_space_beyond_ascii(char32_t c);
}  // namespace detail

// The code point that `text` (not empty) starts with. Inline for ASCII: the readers decode every
// character of a typed matrix.
inline CodePoint unicode_decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return {lead, 1};
  return detail::decode_multibyte(text);
}
// The code point that `text` (not empty) ends with.
CodePoint unicode_decode_last(std::string_view text);
// Appends the UTF-8 form of a scalar value (0 to U+10FFFF outside the surrogates).
void unicode_append(std::string& out, char32_t c);
// The number of code points, counting each ill-formed byte as one.
std::size_t unicode_length(std::string_view text);

// A Unicode scalar value: 0 to U+10FFFF, the surrogates U+D800 to U+DFFF excluded.
constexpr bool unicode_is_scalar(long long n) { return n >= 0 && n <= 0x10FFFF && (n < 0xD800 || n > 0xDFFF); }

// The 25 White_Space code points: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F, U+3000. The list is fixed rather than read from the
// database so that it cannot move with the library's version; U+001C to U+001F are not in it,
// although Python's str.isspace counts them.
inline bool unicode_is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return detail::is_white_space_beyond_ascii(c);
}
// The text without its leading and trailing White_Space; ill-formed bytes stop the trimming.
std::string_view unicode_trim_white_space(std::string_view text);
// ASCII letters, and from U+00AA on the Alphabetic property.
bool unicode_is_alphabetic(char32_t c);
// 0-9, and beyond ASCII every code point with a Numeric_Type ("²", "½", "٣").
bool unicode_is_numeric(char32_t c);
// A-Z, and from U+00C0 on the Uppercase property.
bool unicode_is_uppercase(char32_t c);
// a-z, and from U+00AA on the Lowercase property.
bool unicode_is_lowercase(char32_t c);

// The full lower-case mapping of a text (language-neutral, so "İ" becomes "i" and a combining dot,
// and a final capital sigma becomes "ς"). Ill-formed bytes are kept as they are.
std::string unicode_to_lower(std::string_view text);

// The full upper-case mapping of a text (language-neutral: "ß" becomes "SS"). Ill-formed bytes are
// kept as they are.
std::string unicode_to_upper(std::string_view text);

}  // namespace qv::unicode
