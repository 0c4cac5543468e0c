// Shortening and case changes of figure texts, counted in characters.
#include "figures/text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "figures/svg.hpp"
#include "py/methods.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// The byte length of the first n characters of text (all of it when it has fewer).
std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < n && at < text.size(); ++k) at += unicode::unicode_decode(text.substr(at)).length;
  return at;
}

std::string encode(char32_t c) {
  std::string out;
  unicode::unicode_append(out, c);
  return out;
}

bool is_upper_for_word(char32_t c) {
  if (c >= 'A' && c <= 'Z') return true;
  return c >= 0xC0 && c <= 0x1F3FF && unicode::unicode_is_uppercase(c);
}

bool is_lower_for_word(char32_t c) {
  if (c >= 'a' && c <= 'z') return true;
  return c >= 0xAA && c <= 0x1EBFF && unicode::unicode_is_lowercase(c);
}

// The advances of the printable ASCII characters (blank to tilde) in the two proportional faces
// the figures are drawn with, DejaVu Sans and DejaVu Sans Bold, in the faces' 2048 units to the em.
// An average per character ran below the faces' own digits (0.58 em against the bold digit's
// 0.70), so a long number label passed the figure's edge; kerning only ever narrows a text.
constexpr double kUnitsPerEm = 2048.0;
constexpr std::array<std::uint16_t, 95> kSansAdvance = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr std::array<std::uint16_t, 95> kSansBoldAdvance = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
// DejaVu Sans Mono gives every character 1233 units; 0.6 em falls short of that by 1.7 units in a
// line as wide as the figure, less than the margin kept at its edges.
constexpr double kMonospaceAdvance = 0.6;
// Any other character counts a whole em: the ellipsis is that wide in both faces, and the Greek
// letters and the signs the figures show (x, minus, middle dot) are narrower.
constexpr double kOtherAdvance = 1.0;

// The estimated width of one character, in units.
double advance(char32_t c, const FigureTextStyle& style) {
  if (style.monospace) return kMonospaceAdvance * style.size;
  if (c < 32 || c > 126) return kOtherAdvance * style.size;
  const auto& table = style.bold ? kSansBoldAdvance : kSansAdvance;
  return table[c - 32] / kUnitsPerEm * style.size;
}

// The end of the last whole word of text[0, cut): the start of the white space before the word
// that the cut splits, when the cut splits one and white space comes before it; else the cut.
std::size_t word_cut(std::string_view text, std::size_t cut) {
  if (cut >= text.size() || cut == 0) return cut;
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  if (is_blank(text[cut]) || is_blank(text[cut - 1])) return cut;
  const std::size_t blank = text.substr(0, cut).find_last_of(" \t\n");
  // A word longer than half of what is kept is cut where it stands, so a title keeps its length.
  return blank == std::string_view::npos || 2 * blank < cut ? cut : blank;
}

// The start kept by a cut, without the white space and the comma, semicolon, colon or full stops
// it ends on ("that variable 1, th" reads "that variable 1", "f[x0], f[x0,x1], ..." no "......").
std::string kept_start(std::string_view text) {
  std::string_view kept = py::str_trim_end(text);
  while (!kept.empty() && std::string_view(",;:.").find(kept.back()) != std::string_view::npos)
    kept = py::str_trim_end(kept.substr(0, kept.size() - 1));
  return std::string(kept);
}

// A letter that names a quantity when it stands alone: a Latin letter of ASCII or a Greek one.
bool is_symbol_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x370 && c <= 0x3FF);
}

// A text that begins with a symbol or a formula: its first word (up to white space, without a
// closing comma, semicolon or colon) holds a character that is neither a letter nor a hyphen
// ("p(t)", "cond2", "sigma_(k+1)"), or is one Latin or Greek letter ("u . (v x w)", "x values"),
// except the article "a" before a word or a number ("a basis of A", "a 2 x 2 matrix"). Its case is
// the symbol's own.
bool begins_with_symbol(std::string_view text) {
  const std::size_t end = std::min(text.find_first_of(" \t\n"), text.size());
  std::string_view word = text.substr(0, end);
  const std::size_t full = word.size();
  while (!word.empty() && std::string_view(",;:").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
  if (word.empty()) return false;
  const bool closed = word.size() != full;
  for (std::size_t at = 0; at < word.size();) {
    const unicode::CodePoint cp = unicode::unicode_decode(word.substr(at));
    if (cp.value != '-' && !unicode::unicode_is_alphabetic(cp.value)) return true;
    at += cp.length;
  }
  const unicode::CodePoint first = unicode::unicode_decode(word);
  if (first.length != word.size() || !is_symbol_letter(first.value)) return false;
  if (word != "a" || closed) return true;
  // The article opens a phrase ("a 2 x 2 matrix", "a basis"); alone or before a sign it is a name.
  const std::size_t next = text.find_first_not_of(" \t\n", end);
  if (next == std::string_view::npos) return true;
  const char32_t c = unicode::unicode_decode(text.substr(next)).value;
  return !unicode::unicode_is_alphabetic(c) && !(c >= '0' && c <= '9');
}

}  // namespace

double figures_text_width(std::string_view text, const FigureTextStyle& style) {
  double width = 0.0;
  for (std::size_t at = 0; at < text.size();) {
    const unicode::CodePoint cp = unicode::unicode_decode(text.substr(at));
    width += advance(cp.value, style);
    at += cp.length;
  }
  return width;
}

std::string figures_fit_width(std::string_view text, const FigureTextStyle& style, double width) {
  if (figures_text_width(text, style) <= width) return std::string(text);
  // The longest start that leaves room for the ellipsis, cut back to its last whole word.
  const double room = width - advance(U'…', style);
  std::size_t keep = 0;
  double used = 0.0;
  for (std::size_t at = 0; at < text.size();) {
    const unicode::CodePoint cp = unicode::unicode_decode(text.substr(at));
    used += advance(cp.value, style);
    if (used > room) break;
    at += cp.length;
    keep = at;
  }
  std::string out = kept_start(text.substr(0, word_cut(text, keep)));
  out += "…";
  return out;
}

double figures_room_at(double x, std::string_view anchor) {
  const double left = x - kFigureTextMargin;
  const double right = kFigureWidth - kFigureTextMargin - x;
  if (anchor == "middle") return 2.0 * std::max(std::min(left, right), 0.0);
  return std::max(anchor == "end" ? left : right, 0.0);
}

BesideLabel figures_label_beside(std::string_view text, const FigureTextStyle& style, double x, double gap) {
  const double right = figures_room_at(x + gap, "start");
  const double left = figures_room_at(x - gap, "end");
  const double width = figures_text_width(text, style);
  if (width <= right) return {std::string(text), x + gap, ""};
  if (width <= left) return {std::string(text), x - gap, "end"};
  if (right >= left) return {figures_fit_width(text, style, right), x + gap, ""};
  return {figures_fit_width(text, style, left), x - gap, "end"};
}

void figures_write_beside_label(std::string& body, std::string_view css_class, const BesideLabel& label,
                                const std::string& y) {
  const std::string x = figures_one_decimal(label.x);
  if (label.anchor.empty())
    svg_text_element(body, "text", {{"class", css_class}, {"x", x}, {"y", y}}, label.text);
  else
    svg_text_element(body, "text", {{"class", css_class}, {"x", x}, {"y", y}, {"text-anchor", label.anchor}},
                     label.text);
}

double figures_centre_inside(double x, double width) {
  const double half = width / 2.0;
  if (x + half > kFigureWidth - kFigureTextMargin) x = kFigureWidth - kFigureTextMargin - half;
  if (x - half < kFigureTextMargin) x = kFigureTextMargin + half;
  return x;
}

std::string figures_join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string figures_truncate(std::string_view text, std::size_t n) {
  if (unicode::unicode_length(text) <= n) return std::string(text);
  const std::size_t keep = n >= 3 ? n - 3 : 0;
  std::string out(py::str_trim_end(text.substr(0, prefix_bytes(text, keep))));
  out += "...";
  return out;
}

std::string figures_truncate_items(std::string_view text, std::size_t n) {
  if (unicode::unicode_length(text) <= n) return std::string(text);
  std::string open;  // the closing bracket of each bracket open, innermost last
  std::optional<std::string> best;
  const auto cut_at = [&](std::size_t end) {
    if (unicode::unicode_length(text.substr(0, end)) + 3 + open.size() > n) return false;
    best = std::string(text.substr(0, end)) + "..." + std::string(open.rbegin(), open.rend());
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    bool fits = true;
    if (c == '[' || c == '(' || c == '{') {
      open.push_back(c == '[' ? ']' : c == '(' ? ')' : '}');
      fits = cut_at(i + 1);
    } else if ((c == ']' || c == ')' || c == '}') && !open.empty() && open.back() == c) {
      open.pop_back();
    } else if (c == ',' && i + 1 < text.size() && text[i + 1] == ' ') {
      fits = cut_at(i + 2);
    }
    // Each later cut keeps more characters than this one closes brackets less: none fits either.
    if (!fits) break;
  }
  return best ? *best : figures_truncate(text, n);
}

std::string figures_keep_tail(std::string_view text, std::size_t n) {
  const std::size_t length = unicode::unicode_length(text);
  if (length <= n) return std::string(text);
  const std::size_t tail = n >= 2 ? n - 2 : 0;
  std::string out = "..";
  out.append(text.substr(prefix_bytes(text, length - tail)));
  return out;
}

std::string figures_capitalize(std::string_view text) {
  if (text.empty()) return {};
  if (begins_with_symbol(text)) return std::string(text);
  const unicode::CodePoint first = unicode::unicode_decode(text);
  std::string out;
  const char32_t c = first.value;
  if (c >= 'a' && c <= 'z')
    out += static_cast<char>(c - 'a' + 'A');
  else if (c <= 0xB4)
    out.append(text.substr(0, first.length));
  else
    out = unicode::unicode_to_upper(text.substr(0, first.length));
  out.append(text.substr(first.length));
  return out;
}

std::string figures_lowercase_first(char32_t c, std::string_view rest) {
  std::string out;
  if (c >= 'A' && c <= 'Z')
    out += static_cast<char>(c - 'A' + 'a');
  else if (c < 0xC0)
    unicode::unicode_append(out, c);
  else
    out = unicode::unicode_to_lower(encode(c));
  out.append(rest);
  return out;
}

std::string figures_sentence_case(std::string_view text) {
  // The first word: the first run of characters between white space.
  std::size_t at = 0;
  while (at < text.size()) {
    const unicode::CodePoint cp = unicode::unicode_decode(text.substr(at));
    if (!unicode::unicode_is_white_space(cp.value)) break;
    at += cp.length;
  }
  if (at >= text.size()) return std::string(text);
  std::size_t count = 0;
  bool qualifies = true;
  for (std::size_t k = at; k < text.size();) {
    const unicode::CodePoint cp = unicode::unicode_decode(text.substr(k));
    if (unicode::unicode_is_white_space(cp.value)) break;
    if (count == 0 ? !is_upper_for_word(cp.value) : !is_lower_for_word(cp.value)) qualifies = false;
    ++count;
    k += cp.length;
  }
  if (!qualifies || count < 2) return std::string(text);
  // The first character of the whole text is the one lowered; after leading white space that is
  // a blank, which stays as it is.
  const unicode::CodePoint first = unicode::unicode_decode(text);
  return figures_lowercase_first(first.value, text.substr(first.length));
}

std::string figures_strip_parenthetical(std::string_view text) {
  const std::size_t at = text.rfind(" (");
  if (at == std::string_view::npos || !text.ends_with(')')) return std::string(text);
  // A parenthesis right after an operator is its operand, not a remark: stripped, "u . (v x w)"
  // and "nnz / (rows x columns)" would leave a title ending in "u ." or "nnz /".
  if (at > 0 && std::string_view("+-*/.=<>^").find(text[at - 1]) != std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at));
}

}  // namespace qv::figures
