// The short-text operations every figure writer shares. Lengths are counted in characters (Unicode
// scalar values, an ill-formed byte counting as one), never in bytes; no operation measures glyphs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "figures/style_sheet.hpp"

namespace qv::figures {

// The parts with the separator between each two.
std::string figures_join(const std::vector<std::string>& parts, std::string_view separator);

// The limits the figure writers shorten their texts to.
inline constexpr std::size_t kLegendLabelMax = 22;
inline constexpr std::size_t kVerticalTitleMax = 34;
inline constexpr std::size_t kOutputTitleMax = 48;
inline constexpr std::size_t kInputTitleMax = 52;
inline constexpr std::size_t kHorizontalTitleMax = 62;

// ---- the width model --------------------------------------------------------------------------
// No text is laid out: a text's width in a style of size s is the sum of its characters' advances,
// those of the faces the figures are drawn with (DejaVu Sans, DejaVu Sans Bold for the bold styles
// such as axis titles and bar texts), with 0.6 s a character in the monospaced styles (DejaVu Sans
// Mono's 1233/2048 rounded); a character outside printable ASCII counts a whole em. The figure is
// 520 x 340; a text is kept inside it with kFigureTextMargin to spare.
inline constexpr double kFigureWidth = 520.0;
inline constexpr double kFigureHeight = 340.0;
inline constexpr double kFigureTextMargin = 2.0;

// The estimated width of text in a style.
double figures_text_width(std::string_view text, const FigureTextStyle& style);

// The text shortened from the back to at most `width` units: whole when it fits, else its longest
// start that does with "…" after it, cut back to its last whole word (unless that word is longer
// than half the start) and without trailing white space, comma, semicolon or colon; "…" alone
// when nothing else fits.
std::string figures_fit_width(std::string_view text, const FigureTextStyle& style, double width);

// The room for a text anchored at x ("start", "middle" or "end") inside the figure's width.
double figures_room_at(double x, std::string_view anchor);

// A label beside a point at x: starting `gap` to its right when it fits the figure there, else
// ending `gap` to its left, else shortened with "…" on the wider side. An empty anchor is the
// default start.
struct BesideLabel {
  std::string text;
  double x = 0.0;
  std::string_view anchor;
};
BesideLabel figures_label_beside(std::string_view text, const FigureTextStyle& style, double x, double gap);
// The label as a text element of `css_class` at (label.x, y), with its anchor when it has one.
void figures_write_beside_label(std::string& body, std::string_view css_class, const BesideLabel& label,
                                const std::string& y);

// The centre of a text of `width` centred at x, moved only as far as keeps it inside the figure's
// width (a tick label at the plot's right end, 3.5e+15).
double figures_centre_inside(double x, double width);

// The text when it has at most n characters; else its first n - 3 characters, trailing white
// space removed, and "..." (so at most n characters). n >= 4.
std::string figures_truncate(std::string_view text, std::size_t n);

// figures_truncate for a value written as a list ("1, 2, 3" or "[[0, 1], [1, 3]]"): where it is
// longer than n characters, it ends after its last whole item that leaves room for "..." and the
// brackets still open, which it closes ("[[0, 1, 0, 2], [1, 3, ...]]"), so that no number is cut
// and no bracket is left open. A text with no item that fits so is cut as figures_truncate cuts it.
std::string figures_truncate_items(std::string_view text, std::size_t n);

// The text when it has at most n characters; else ".." and its last n - 2 characters (exactly n).
// n >= 2.
std::string figures_keep_tail(std::string_view text, std::size_t n);

// The first character replaced by its full upper-case mapping ("ß" becomes "SS"); characters up to
// U+00B4 other than a-z stay. A text that begins with a symbol or a formula stays as it is: its
// first word is a single letter other than "a" ("x values", "u . (v x w)") or holds a character
// other than a letter or a hyphen ("p(t)", "cond2").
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
