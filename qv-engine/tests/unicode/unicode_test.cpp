// The shared Unicode module: UTF-8 decoding of well- and ill-formed bytes, the character classes at
// their boundaries, the fixed White_Space list against the database, and full lower-casing.
#include "unicode/unicode.hpp"
#include "unicode/utf8.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace qv::unicode {
namespace unicode_test {
namespace {

// Holds the UTF-8 functions and the character properties against tables of literal bytes and code
// points, and against sweeps over the whole code point range. Decoding is checked from both ends
// of a text and by its length, encoding by decoding it again. The classes are checked at chosen
// boundaries, white space also against ICU's database, and lower-casing on whole strings because
// its result can depend on neighbours and change in length.
struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t first;
  std::size_t first_length;
  char32_t last;
  std::size_t last_length;
  std::size_t length;  // code points
};

TEST(UnicodeTest, DecodesFirstAndLastCodePoints) {
  // An ill-formed sequence yields one replacement character per byte: the surrogate's three bytes
  // count as three, and "a" with a cut-off three-byte sequence is also three. The literal for the
  // stray continuation is split because a hex escape would otherwise take in the letter a.
  const DecodeCase cases[] = {
      {"ascii", "ab", U'a', 1, U'b', 1, 2},
      {"two_byte", "\xC2\xA0x\xC3\xA9", 0xA0, 2, 0xE9, 2, 3},
      {"three_byte", "\xE3\x80\x80", 0x3000, 3, 0x3000, 3, 1},
      {"four_byte", "\xF0\x9F\x98\x80z\xF0\x9F\x98\x80", 0x1F600, 4, 0x1F600, 4, 3},
      {"stray_continuation", "\x80" "a\x80", kReplacementCharacter, 1, kReplacementCharacter, 1, 3},
      {"overlong_slash", "\xC0\xAF", kReplacementCharacter, 1, kReplacementCharacter, 1, 2},
      {"overlong_three_byte", "\xE0\x80\xAF", kReplacementCharacter, 1, kReplacementCharacter, 1, 3},
      {"surrogate", "\xED\xA0\x80", kReplacementCharacter, 1, kReplacementCharacter, 1, 3},
      {"beyond_max", "\xF4\x90\x80\x80", kReplacementCharacter, 1, kReplacementCharacter, 1, 4},
      {"truncated", "a\xE3\x80", U'a', 1, kReplacementCharacter, 1, 3},
      {"max_scalar", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, 0x10FFFF, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CodePoint first = unicode_decode(c.bytes);
    EXPECT_EQ(first.value, c.first);
    EXPECT_EQ(first.length, c.first_length);
    // Decoding from the end must find the start of the last sequence by itself, and falls back to
    // a single byte when the bytes there do not form one.
    const CodePoint last = unicode_decode_last(c.bytes);
    EXPECT_EQ(last.value, c.last);
    EXPECT_EQ(last.length, c.last_length);
    EXPECT_EQ(unicode_length(c.bytes), c.length);
  }
}

// The length a lead byte announces by its high bits, which a reader of well-formed text steps by:
// a continuation byte starts no sequence, so it is one byte as ASCII is, and every length is cut
// to the bytes the text has left.
TEST(UnicodeTest, SequenceLengthByTheLeadByte) {
  // Only the high bits are looked at, so 0xC0 and 0xFF get a length too although they never occur
  // in well-formed UTF-8. This is why the function suits text already known to be well-formed.
  const struct {
    unsigned char lead;
    std::size_t length;
    bool continuation;
  } cases[] = {
      {0x00, 1, false}, {0x7F, 1, false}, {0x80, 1, true},  {0xBF, 1, true},  {0xC0, 2, false},
      {0xDF, 2, false}, {0xE0, 3, false}, {0xEF, 3, false}, {0xF0, 4, false}, {0xFF, 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_sequence_length(c.lead), c.length) << int{c.lead};
    EXPECT_EQ(unicode_is_continuation(c.lead), c.continuation) << int{c.lead};
  }
  // Six bytes: a, a two-byte sequence, and the first three bytes of a four-byte one. At offset 3
  // the lead byte announces four, but only three are left.
  const std::string text = "a\xC3\xA9\xF0\x9F\x98";
  EXPECT_EQ(unicode_sequence_length_at(text, 0), 1u);
  EXPECT_EQ(unicode_sequence_length_at(text, 1), 2u);
  EXPECT_EQ(unicode_sequence_length_at(text, 2), 1u);
  EXPECT_EQ(unicode_sequence_length_at(text, 3), 3u);  // a truncated sequence ends with the text
}

TEST(UnicodeTest, EncodingRoundTripsEveryScalarValue) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates have no UTF-8 encoding, so they cannot make the round trip.
    if (!unicode_is_scalar(c)) continue;
    std::string bytes;
    unicode_append(bytes, c);
    const CodePoint back = unicode_decode(bytes);
    // An assertion and not an expectation: a general failure stops at the first code point instead
    // of reporting more than a million.
    ASSERT_EQ(back.value, c);
    ASSERT_EQ(back.length, bytes.size());
  }
}

TEST(UnicodeTest, ScalarValueRange) {
  const struct {
    const char* name;
    // The wide type lets values outside 32 bits reach the check. Cut to 32 bits, 2**32 + 97 would
    // be 97, the letter a, and pass as a scalar value.
    long long n;
    bool scalar;
  } cases[] = {
      {"zero", 0, true},           {"negative", -1, false},       {"before_surrogates", 0xD7FF, true},
      {"first_surrogate", 0xD800, false}, {"last_surrogate", 0xDFFF, false}, {"max", 0x10FFFF, true},
      {"past_max", 0x110000, false}, {"two_to_32_plus_97", (1LL << 32) + 97, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicode_is_scalar(c.n), c.scalar);
  }
}

struct ClassCase {
  const char* name;
  char32_t c;
  bool space, alpha, upper, lower;
};

TEST(UnicodeTest, CharacterClasses) {
  // The classes are Unicode properties, not general categories: the feminine ordinal is lowercase
  // and the roman numeral one is uppercase and alphabetic, though neither is a cased letter by
  // category. The ideograph is alphabetic with no case, so alpha does not imply upper or lower.
  // The zero-width space and the separators 0x1C and 0x1F are not white space.
  const ClassCase cases[] = {
      {"space", U' ', true, false, false, false},
      {"tab", U'\t', true, false, false, false},
      {"carriage_return", U'\r', true, false, false, false},
      {"file_separator_is_not_space", 0x1C, false, false, false, false},
      {"unit_separator_is_not_space", 0x1F, false, false, false, false},
      {"next_line", 0x85, true, false, false, false},
      {"no_break_space", 0xA0, true, false, false, false},
      {"ogham_space", 0x1680, true, false, false, false},
      {"hair_space", 0x200A, true, false, false, false},
      {"zero_width_space_is_not_space", 0x200B, false, false, false, false},
      {"narrow_no_break_space", 0x202F, true, false, false, false},
      {"ideographic_space", 0x3000, true, false, false, false},
      {"capital_a", U'A', false, true, true, false},
      {"small_z", U'z', false, true, false, true},
      {"digit", U'7', false, false, false, false},
      {"feminine_ordinal", 0xAA, false, true, false, true},
      {"micro_sign", 0xB5, false, true, false, true},
      {"superscript_two", 0xB2, false, false, false, false},
      {"a_grave_capital", 0xC0, false, true, true, false},
      {"sharp_s", 0xDF, false, true, false, true},
      {"greek_capital_sigma", 0x3A3, false, true, true, false},
      {"cjk_ideograph", 0x4E2D, false, true, false, false},
      {"roman_numeral_one", 0x2160, false, true, true, false},
      {"combining_acute", 0x301, false, false, false, false},
      {"mathematical_bold_a", 0x1D400, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicode_is_white_space(c.c), c.space);
    EXPECT_EQ(unicode_is_alphabetic(c.c), c.alpha);
    EXPECT_EQ(unicode_is_uppercase(c.c), c.upper);
    EXPECT_EQ(unicode_is_lowercase(c.c), c.lower);
  }
}

// The list is fixed by design; this keeps it honest against the character database in use.
TEST(UnicodeTest, WhiteSpaceListIsTheDatabaseProperty) {
  // The count guards against both sides changing together: the comparison alone would still pass
  // if the list and the database gained the same character.
  int count = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(unicode_is_white_space(c), u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0)
        << std::hex << static_cast<unsigned>(c);
    count += unicode_is_white_space(c);
  }
  EXPECT_EQ(count, 25);
}

TEST(UnicodeTest, FullLowerCasing) {
  // A capital sigma becomes the final form (CF 82) at the end of a word and the ordinary one (CF
  // 83) before a letter, so characters cannot be mapped one at a time. In the ill-formed row the
  // lone C4 stays as it is while the letters around it are still lowered.
  const struct {
    const char* name;
    std::string text, lower;
  } cases[] = {
      {"empty", "", ""},
      {"ascii", "Rank OF A", "rank of a"},
      {"accented", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},
      {"greek_delta", "\xCE\x94", "\xCE\xB4"},
      // U+0130 has a two-code-point lower case: i followed by U+0307.
      {"dotted_capital_i", "\xC4\xB0", "i\xCC\x87"},
      {"final_sigma", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},
      {"medial_sigma", "\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},
      {"unchanged_ideograph", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"ill_formed_bytes_kept", "A\xC4\x80\xC4" "B", "a\xC4\x81\xC4" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicode_to_lower(c.text), c.lower);
  }
}

// The result is longer than the input, so room measured by the input's size is not enough.
// Comparing the whole string shows lost or repeated output where the text grows.
TEST(UnicodeTest, LowerCasingGrowsPastTheFirstBuffer) {
  std::string text;
  for (int k = 0; k < 100; ++k) text += "\xC4\xB0";  // 200 bytes that become 300
  std::string want;
  for (int k = 0; k < 100; ++k) want += "i\xCC\x87";
  EXPECT_EQ(unicode_to_lower(text), want);
}

}  // namespace
}  // namespace unicode_test
}  // namespace qv::unicode
