// The equation box and the condition rows of a capability screen, drawn with the stand-in
// typesetting: the "eq" runs with raised and lowered scripts, and the plain text of a token tree.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "math/math.hpp"

namespace qv::math {
namespace {

constexpr float kFitSlack = 0.5f;  // a line this much wider than the room is still taken to fit
constexpr float kEquationSize = 19.0f;
constexpr float kEquationMinimumSize = 12.0f;
constexpr float kScriptRatio = 0.7f;    // a script's size relative to the line
constexpr float kRaise = 0.38f;         // superscript shift up, in line sizes
constexpr float kLower = 0.22f;         // subscript shift down, in line sizes
constexpr float kConditionSize = 15.5f;
constexpr float kConditionMinimumSize = 11.625f;  // three quarters of the condition size
constexpr float kConditionMinimumWidth = 80.0f;

struct PlacedRun {
  std::string_view text;
  ImFont* font;
  float size;
  float shift;  // downwards, from the line's baseline to the run's
};

float ascent(const ImFont* font, float size) { return font->Ascent * size / font->FontSize; }
float descent(const ImFont* font, float size) { return -font->Descent * size / font->FontSize; }

float text_width(const ImFont* font, float size, std::string_view text, float wrap_width = 0.0f) {
  return font->CalcTextSizeA(size, FLT_MAX, wrap_width, text.data(), text.data() + text.size()).x;
}

std::vector<PlacedRun> place_runs(const std::vector<data::EqRun>& runs, float line_size) {
  std::vector<PlacedRun> placed;
  for (const data::EqRun& run : runs) {
    const bool script = run.style == 1 || run.style == 2;
    const float size = script ? line_size * kScriptRatio : line_size;
    const float shift = run.style == 1 ? -kRaise * line_size : (run.style == 2 ? kLower * line_size : 0.0f);
    placed.push_back({run.text, math_font(FontFamily::Proportional, size), size, shift});
  }
  return placed;
}

float runs_width(const std::vector<PlacedRun>& runs) {
  float width = 0.0f;
  for (const PlacedRun& run : runs) width += text_width(run.font, run.size, run.text);
  return width;
}

// Draws text at size from the cursor, wrapped at wrap_width, lowered by drop, and reserves its box.
void draw_text(ImFont* font, float size, std::uint32_t colour, std::string_view text, float wrap_width, float drop) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddText(font, size, ImVec2(at.x, at.y + drop), colour, text.data(),
                                      text.data() + text.size(), wrap_width);
  const ImVec2 box = font->CalcTextSizeA(size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
  ImGui::Dummy(ImVec2(std::ceil(box.x), std::ceil(box.y + drop)));
}

}  // namespace

void math_equation_widget(const data::CapData& cap, std::uint32_t text_colour) {
  std::vector<data::EqRun> runs = cap.eq;
  if (runs.empty() && cap.math.has_value()) {
    std::string text = math_plain_text(*cap.math);
    if (!text.empty()) runs.push_back({std::move(text), 0});
  }
  if (runs.empty()) return;

  // Shrunk to the width like a condition row (measured with the faces that draw it), but never
  // wrapped: below the smallest size the box clips it.
  float line_size = kEquationSize;
  std::vector<PlacedRun> placed = place_runs(runs, line_size);
  const float available = ImGui::GetContentRegionAvail().x;
  for (int pass = 0; pass < 3 && available > 0.0f && line_size > kEquationMinimumSize; ++pass) {
    const float width = runs_width(placed);
    if (width <= available + kFitSlack) break;
    line_size = std::max(line_size * available / width, kEquationMinimumSize);
    placed = place_runs(runs, line_size);
  }

  // Every run sits on one baseline; the box spans the highest top and the lowest bottom.
  float top = 0.0f;
  float bottom = 0.0f;
  for (const PlacedRun& run : placed) {
    top = std::min(top, run.shift - ascent(run.font, run.size));
    bottom = std::max(bottom, run.shift + descent(run.font, run.size));
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float baseline = origin.y - top;
  float x = origin.x;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const PlacedRun& run : placed) {
    const float y = baseline + run.shift - ascent(run.font, run.size);
    draw->AddText(run.font, run.size, ImVec2(x, y), text_colour, run.text.data(), run.text.data() + run.text.size());
    x += text_width(run.font, run.size, run.text);
  }
  ImGui::Dummy(ImVec2(std::ceil(x - origin.x), std::ceil(bottom - top)));
}

void math_condition_row(std::uint32_t text_colour, std::uint32_t bullet_colour, std::string_view text,
                        const json::JsonValue* tree) {
  ImFont* row_font = math_font(FontFamily::Proportional, kConditionSize);
  ImGui::BeginGroup();
  draw_text(row_font, kConditionSize, bullet_colour, "•", 0.0f, 0.0f);
  ImGui::SameLine(0.0f, 6.0f);
  const float available = std::max(ImGui::GetContentRegionAvail().x, kConditionMinimumWidth);

  std::string typeset;
  if (tree != nullptr && math_validate_tree(*tree)) typeset = math_plain_text(*tree);
  if (typeset.empty()) {
    draw_text(row_font, kConditionSize, text_colour, text, available, 0.0f);
  } else {
    // Each installed size is hinted on its own and so scales a little unevenly: the fit is measured
    // with the face that will draw the line. A line shrunk to fit is not wrapped (at exactly its
    // width rounding could break off its last word); only at the smallest size may it wrap.
    float size = kConditionSize;
    float wrap = 0.0f;
    for (int pass = 0; pass < 3; ++pass) {
      const float width = text_width(math_font(FontFamily::Proportional, size), size, typeset);
      if (width <= available + kFitSlack) break;
      size *= available / width;
      if (size <= kConditionMinimumSize) {
        size = kConditionMinimumSize;
        wrap = available;
        break;
      }
    }
    ImFont* font = math_font(FontFamily::Proportional, size);
    // A shrunk line keeps the bullet's baseline.
    const float drop = ascent(row_font, kConditionSize) - ascent(font, size);
    draw_text(font, size, text_colour, typeset, wrap, drop);
  }
  ImGui::EndGroup();
}

}  // namespace qv::math
