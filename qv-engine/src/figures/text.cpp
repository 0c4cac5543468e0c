// Shortening and case changes of figure texts, counted in characters.
#include "figures/text.hpp"

#include <algorithm>
#include <array>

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

constexpr double kMonospaceAdvance = 0.6;
constexpr double kProportionalAdvance = 7.0 / 13.0;
constexpr double kBoldAdvance = 0.58;

// The estimated width of one character, in units.
double advance(const FigureTextStyle& style) {
  return (style.monospace ? kMonospaceAdvance : style.bold ? kBoldAdvance : kProportionalAdvance) * style.size;
}

struct ClassStyle {
  std::string_view css_class;
  FigureTextStyle style;
};

// The text classes of the style sheet with their size and family.
constexpr std::array<ClassStyle, 7> kClassStyles = {{
    {"qvp-t", {14.0, true}},
    {"qvp-l", {15.0, false, true}},
    {"qvp-mt", {15.0, true}},
    {"qvp-bt", {13.0, false, true}},
    {"qvp-lt", {13.0, false}},
    {"qvp-vt", {13.0, true}},
    {"qvp-ht", {12.0, true}},
}};

}  // namespace

FigureTextStyle figures_text_style(std::string_view css_class) {
  for (const ClassStyle& entry : kClassStyles)
    if (entry.css_class == css_class) return entry.style;
  return {};
}

double figures_text_width(std::string_view text, const FigureTextStyle& style) {
  return static_cast<double>(unicode::unicode_length(text)) * advance(style);
}

std::string figures_fit_width(std::string_view text, const FigureTextStyle& style, double width) {
  if (figures_text_width(text, style) <= width) return std::string(text);
  const double fits = width / advance(style);
  const std::size_t keep = fits >= 2.0 ? static_cast<std::size_t>(fits) - 1 : 0;
  std::string out(py::str_trim_end(text.substr(0, prefix_bytes(text, keep))));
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
