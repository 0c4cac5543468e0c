// math_wrap_lines: where a text's lines break when it is wrapped at a width, between words only and
// never inside a complex number, measured by a given advance or by the GUI context's current font.
#include <imgui.h>

#include <string>

#include "math/math.hpp"
#include "unicode/unicode.hpp"

namespace qv::math {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The run of characters other than blanks and line breaks that ends at end, or starts at begin.
std::string_view word_before(std::string_view text, std::size_t end) {
  std::size_t begin = end;
  while (begin > 0 && !is_blank(text[begin - 1]) && text[begin - 1] != '\n') --begin;
  return text.substr(begin, end - begin);
}
std::string_view word_after(std::string_view text, std::size_t begin) {
  std::size_t end = begin;
  while (end < text.size() && !is_blank(text[end]) && text[end] != '\n') ++end;
  return text.substr(begin, end - begin);
}
std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}
std::size_t skip_blanks_back(std::string_view text, std::size_t at) {
  while (at > 0 && is_blank(text[at - 1])) --at;
  return at;
}

bool is_sign(std::string_view word) { return word == "+" || word == "-"; }

// A word whose last characters are a number: its digits, or the "inf" or "nan" of a float.
bool ends_with_number(std::string_view word) {
  if (!word.empty() && is_digit(word.back())) return true;
  if (!word.ends_with("inf") && !word.ends_with("nan")) return false;
  return word.size() == 3 || !is_letter(word[word.size() - 4]);
}

// A word that opens with the imaginary part of a complex number ("0.176777i", "1e-05i]," or
// "infi"): a number without a sign, then "i" and no further letter or digit.
bool opens_with_imaginary(std::string_view word) {
  std::size_t at = 0;
  if (word.starts_with("inf") || word.starts_with("nan")) {
    at = 3;
  } else {
    while (at < word.size() && (is_digit(word[at]) || word[at] == '.')) ++at;
    if (at == 0) return false;
    if (at + 1 < word.size() && word[at] == 'e' && (word[at + 1] == '+' || word[at + 1] == '-')) {
      at += 2;
      const std::size_t digits = at;
      while (at < word.size() && is_digit(word[at])) ++at;
      if (at == digits) return false;
    }
  }
  if (at >= word.size() || word[at] != 'i') return false;
  return at + 1 == word.size() || !(is_letter(word[at + 1]) || is_digit(word[at + 1]));
}

// Whether the blanks from begin to end are one of the two inside a complex number as the
// explanations write it, "a + bi" or "a - bi": read apart, its halves read as two numbers.
bool inside_complex(std::string_view text, std::size_t begin, std::size_t end) {
  const std::string_view after = word_after(text, end);
  if (is_sign(after)) {
    const std::size_t imaginary = skip_blanks(text, end + after.size());
    return imaginary > end + after.size() && ends_with_number(word_before(text, begin)) &&
           opens_with_imaginary(word_after(text, imaginary));
  }
  const std::string_view before = word_before(text, begin);
  if (!is_sign(before) || !opens_with_imaginary(after)) return false;
  const std::size_t real_end = skip_blanks_back(text, begin - before.size());
  return real_end < begin - before.size() && ends_with_number(word_before(text, real_end));
}

}  // namespace

std::vector<std::string_view> math_wrap_lines(std::string_view text, float width, bool after_commas,
                                             const std::function<float(char32_t)>& advance) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    float used = 0.0f;
    std::size_t at = start;
    std::size_t line_end = std::string_view::npos;  // the last place this line may end
    std::size_t resume = 0;                         // where the next line then starts
    // The last blank inside a complex number, where a line breaks only when the number is wider
    // than a whole line: there it reads better than a cut inside its digits.
    std::size_t complex_end = std::string_view::npos;
    std::size_t complex_resume = 0;
    while (true) {
      if (at >= text.size()) {
        lines.push_back(text.substr(start));
        return lines;
      }
      if (text[at] == '\n') {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
        // A final line break opens no line, as the toolkit counts lines.
        if (start >= text.size()) return lines;
        break;
      }
      if (is_blank(text[at])) {
        if (at > start) {
          const std::size_t blanks = at;
          while (at < text.size() && is_blank(text[at])) used += advance(static_cast<char32_t>(text[at++]));
          if (inside_complex(text, blanks, at)) {
            complex_end = blanks;
            complex_resume = at;
          } else {
            line_end = blanks;
            resume = at;
          }
        } else {
          used += advance(static_cast<char32_t>(text[at++]));
        }
        continue;
      }
      const unicode::CodePoint cp = unicode::unicode_decode(text.substr(at));
      const float w = advance(cp.value);
      if (used + w > width && at > start) {
        if (line_end != std::string_view::npos) {
          lines.push_back(text.substr(start, line_end - start));
          start = resume;
        } else if (complex_end != std::string_view::npos) {
          lines.push_back(text.substr(start, complex_end - start));
          start = complex_resume;
        } else {
          lines.push_back(text.substr(start, at - start));
          start = at;
        }
        break;
      }
      used += w;
      at += cp.length;
      if (after_commas && cp.value == ',') {
        line_end = at;
        resume = at;
      }
    }
  }
}

std::vector<std::string_view> math_wrap_lines_in_font(std::string_view text, float width, bool after_commas) {
  const ImFont* font = ImGui::GetFont();
  const float scale = ImGui::GetFontSize() / font->FontSize;
  return math_wrap_lines(text, width, after_commas, [&](char32_t c) {
    return (c <= IM_UNICODE_CODEPOINT_MAX ? font->GetCharAdvance(static_cast<ImWchar>(c)) : font->FallbackAdvanceX) *
           scale;
  });
}

}  // namespace qv::math
