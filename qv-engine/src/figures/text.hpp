// The short-text operations every figure writer shares. Lengths are counted in characters (Unicode
// scalar values, an ill-formed byte counting as one), never in bytes; no operation measures glyphs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::figures {

// The parts with the separator between each two.
std::string figures_join(const std::vector<std::string>& parts, std::string_view separator);

// The limits the figure writers shorten their texts to.
inline constexpr std::size_t kLegendLabelMax = 22;
inline constexpr std::size_t kVerticalTitleMax = 34;
inline constexpr std::size_t kOutputTitleMax = 48;
inline constexpr std::size_t kInputTitleMax = 52;
inline constexpr std::size_t kHorizontalTitleMax = 62;

// The text when it has at most n characters; else its first n - 3 characters, trailing white
// space removed, and "..." (so at most n characters). n >= 4.
std::string figures_truncate(std::string_view text, std::size_t n);

// The text when it has at most n characters; else ".." and its last n - 2 characters (exactly n).
// n >= 2.
std::string figures_keep_tail(std::string_view text, std::size_t n);

// The first character replaced by its full upper-case mapping ("ß" becomes "SS"); characters up to
// U+00B4 other than a-z stay.
std::string figures_capitalize(std::string_view text);

// c replaced by its full lower-case mapping (below U+00C0 only A-Z change), then rest.
std::string figures_lowercase_first(char32_t c, std::string_view rest);

// For a title used inside a sentence: when the first word is an ordinary capitalised word (an
// upper-case first character and at least one more, all lower case), the text's first character
// is lowered ("Determinant of A" becomes "determinant of A"); "LU factors", "A", "L2 norm" stay.
std::string figures_sentence_case(std::string_view text);

// The text before its last " (" when the text ends with ")"; otherwise the text unchanged
// ("Rank (of A)" becomes "Rank").
std::string figures_strip_parenthetical(std::string_view text);

}  // namespace qv::figures
