// math_wrap_lines: where a text's lines break when it is wrapped at a width, between words only,
// measured by a given advance or by the GUI context's current font.
#include <imgui.h>

#include <string>

#include "math/math.hpp"
#include "unicode/unicode.hpp"

namespace qv::math {

std::vector<std::string_view> math_wrap_lines(std::string_view text, float width, bool after_commas,
                                             const std::function<float(char32_t)>& advance) {
  std::vector<std::string_view> lines;
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t start = 0;
  while (true) {
    float used = 0.0f;
    std::size_t at = start;
    std::size_t line_end = std::string_view::npos;  // the last place this line may end
    std::size_t resume = 0;                         // where the next line then starts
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
          line_end = at;
          while (at < text.size() && is_blank(text[at])) used += advance(static_cast<char32_t>(text[at++]));
          resume = at;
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
