// UTF-8 decoding and encoding, the fixed White_Space list, and the ICU-backed properties and
// lower-casing.
#include "unicode/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "unicode/utf8.hpp"

namespace qv::unicode {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

constexpr std::array<CodePointRange, 10> kWhiteSpace{{
    {0x0009, 0x000D},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

bool has_property(char32_t c, UProperty property) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

struct CaseMapClose {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};
using CaseMap = std::unique_ptr<UCaseMap, CaseMapClose>;

// The language-neutral case map, made once per thread on first use; null if ICU cannot make one.
UCaseMap* root_case_map() {
  thread_local CaseMap map = [] {
    UErrorCode status = U_ZERO_ERROR;
    CaseMap made(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return map.get();
}

}  // namespace

CodePoint detail::decode_multibyte(std::string_view text) {
  const std::size_t length = unicode_multibyte_length(text);
  if (length == 0) return {kReplacementCharacter, 1};
  // The lead byte's payload bits: 5 of a two-byte sequence, 4 of three, 3 of four.
  char32_t value = static_cast<unsigned char>(text.front()) & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  return {value, length};
}

CodePoint unicode_decode_last(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && unicode_is_continuation(static_cast<unsigned char>(text[start]))) --start;
  const CodePoint c = unicode_decode(text.substr(start));
  if (c.length == text.size() - start) return c;
  return {kReplacementCharacter, 1};
}

void unicode_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t unicode_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += unicode_decode(text.substr(at)).length) ++count;
  return count;
}

bool detail::is_white_space_beyond_ascii(char32_t c) {
  return std::ranges::any_of(kWhiteSpace, [c](CodePointRange r) { return c >= r.first && c <= r.last; });
}

std::string_view unicode_trim_white_space(std::string_view text) {
  // Ill-formed bytes decode as U+FFFD, which is not white space, so trimming stops at them.
  while (!text.empty()) {
    const CodePoint c = unicode_decode(text);
    if (!unicode_is_white_space(c.value)) break;
    text.remove_prefix(c.length);
  }
  while (!text.empty()) {
    const CodePoint c = unicode_decode_last(text);
    if (!unicode_is_white_space(c.value)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

bool unicode_is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return c >= 0xAA && has_property(c, UCHAR_ALPHABETIC);
}

bool unicode_is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool unicode_is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return c >= 0xC0 && has_property(c, UCHAR_UPPERCASE);
}

bool unicode_is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return c >= 0xAA && has_property(c, UCHAR_LOWERCASE);
}

namespace {

using CaseMapping = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view text, CaseMapping mapping) {
  UCaseMap* map = root_case_map();
  // ICU measures lengths in 32 bits; texts that long never reach this (the runtime's size limit
  // is 2^30 bytes), but they are returned unchanged rather than cut.
  if (text.empty() || map == nullptr || text.size() > INT32_MAX / 4) return std::string(text);
  // A short buffer makes ICU report the size it needs (ß -> SS grows the text); the second attempt
  // has exactly that.
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written =
        mapping(map, out.data(), static_cast<int32_t>(out.size()), text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  return std::string(text);
}

}  // namespace

std::string unicode_to_lower(std::string_view text) { return map_case(text, &ucasemap_utf8ToLower); }

std::string unicode_to_upper(std::string_view text) { return map_case(text, &ucasemap_utf8ToUpper); }

}  // namespace qv::unicode
