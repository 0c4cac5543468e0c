// The GUI side of the typesetter: the measurer over the installed fonts, the painter of a laid-out
// box, the equation widget (break at wide spaces, shrink, else the plain "eq" runs), the condition
// row and the self-test's size check. Everything is laid out anew each frame; nothing is cached.
#include <imgui.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "math/math.hpp"

namespace qv::math {
namespace {

using json::JsonValue;

constexpr float kEquationSize = 21.0f;
constexpr float kConditionSize = 15.5f;
constexpr float kConditionFloor = 11.625f;  // 0.75 of the condition size
constexpr float kShrinkFloor = 0.7f;         // of the equation size
constexpr float kMinimumWidth = 80.0f;
constexpr double kBreakSpace = 0.99;  // an `s` child at least this wide (em) is a place to break
constexpr float kLineMargin = 2.0f;
constexpr float kConditionMargin = 1.0f;
constexpr float kClipMargin = 2.0f;
constexpr float kRunSize = 20.0f;
constexpr float kScriptRunSize = 0.66f * 20.0f;

FontFamily font_family(MathFamily family) {
  switch (family) {
    case MathFamily::Prose: return FontFamily::Proportional;
    case MathFamily::Math: return FontFamily::Math;
    case MathFamily::MathItalic: return FontFamily::MathItalic;
    case MathFamily::MathBold: return FontFamily::MathBold;
  }
  return FontFamily::Math;
}

class GuiMeasurer final : public MathMeasurer {
 public:
  MathTextMetrics measure(std::string_view text, MathFamily family, float size) const override {
    const ImFont* font = math_font(font_family(family), size);
    if (font == nullptr) return {};
    MathTextMetrics metrics;
    metrics.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
    // ImGui sets every glyph of a line on the baseline one ascent below the line's top.
    if (!text.empty()) metrics.first_baseline = font->Ascent * size / font->FontSize;
    return metrics;
  }
};

// Shortest decimal that reads back as the same float; "NaN" for not-a-number.
std::string float_text(float value) { return value != value ? std::string("NaN") : fmt::format("{}", value); }

bool is_group(const JsonValue& tree) {
  return tree.is_array() && tree.items().size() >= 2 && tree.items()[0].is_string() &&
         tree.items()[0].as_string() == "g" && tree.items()[1].is_array();
}

bool is_break_space(const JsonValue& child) {
  if (!child.is_array() || child.items().size() < 2 || !child.items()[0].is_string() ||
      child.items()[0].as_string() != "s" || !child.items()[1].is_number())
    return false;
  const std::string text(child.items()[1].number_text());
  double width = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  return error == std::errc() && width >= kBreakSpace;
}

// The tree cut at its wide spaces: a wide space closes a non-empty piece and is dropped; one that
// comes while the piece is empty stays in it. A tree that is not a group is its only piece.
std::vector<JsonValue> equation_pieces(const JsonValue& tree) {
  if (!is_group(tree)) return {tree};
  std::vector<JsonValue> pieces;
  std::vector<JsonValue> piece;
  for (const JsonValue& child : tree.items()[1].items()) {
    if (is_break_space(child) && !piece.empty()) {
      pieces.push_back(math_make_group_node(piece));
      piece.clear();
      continue;
    }
    piece.push_back(child);
  }
  if (!piece.empty()) pieces.push_back(math_make_group_node(piece));
  return pieces;
}

MathBox layout_at(const JsonValue& tree, std::uint32_t colour, float size, bool display) {
  const MathContext context{math_gui_measurer(), colour, colour};
  return layout_math(context, tree, MathStyle{size, size, display});
}

// The equation's lines: the whole tree when it fits, else its pieces filled greedily into lines
// joined by a 1-em space, each line shrunk (down to the floor) when it is still too wide.
std::vector<MathBox> equation_lines(const JsonValue& tree, std::uint32_t colour, float avail) {
  std::vector<MathBox> lines;
  MathBox whole = layout_at(tree, colour, kEquationSize, true);
  if (whole.width <= avail) {
    lines.push_back(std::move(whole));
    return lines;
  }
  const std::vector<JsonValue> pieces = equation_pieces(tree);
  std::vector<std::vector<JsonValue>> rows;
  float running = 0.0f;
  for (const JsonValue& piece : pieces) {
    const float w = layout_at(piece, colour, kEquationSize, true).width;
    if (!rows.empty() && !rows.back().empty() && kEquationSize + running + w <= avail) {
      rows.back().push_back(JsonValue::array({JsonValue::string("s"), JsonValue::number("1")}));
      rows.back().push_back(piece);
      running += kEquationSize + w;
      continue;
    }
    rows.emplace_back().push_back(piece);
    running = w;
  }
  for (const std::vector<JsonValue>& row : rows) {
    const JsonValue line = math_make_group_node(row);
    MathBox box = layout_at(line, colour, kEquationSize, true);
    if (box.width > avail) {
      const float size = math_max(avail / box.width, kShrinkFloor) * kEquationSize;
      const MathContext context{math_gui_measurer(), colour, colour};
      box = layout_math(context, line, MathStyle{size, kEquationSize, true});
    }
    lines.push_back(std::move(box));
  }
  return lines;
}

// Allocates width x (height + depth + 2 margin) and paints the box in it, clipped 2 points beyond.
void show_box(const MathBox& box, std::uint32_t colour, float avail, float margin) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size(math_min(box.width, avail), box.height + box.depth + 2.0f * margin);
  ImGui::Dummy(size);
  const ImVec2 end(at.x + size.x, at.y + size.y);
  if (!ImGui::IsRectVisible(at, end)) return;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(ImVec2(at.x - kClipMargin, at.y - kClipMargin), ImVec2(end.x + kClipMargin, end.y + kClipMargin),
                        true);
  math_paint_box(painter, box.items, colour, at.x, at.y + margin + box.height);
  painter->PopClipRect();
}

// The plain runs: one wrapped line of text, scripts smaller and raised or lowered within the row.
void show_runs(const std::vector<data::EqRun>& runs, std::uint32_t colour) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const float avail = ImGui::GetContentRegionAvail().x;
  const ImFont* base = math_font(FontFamily::Proportional, kRunSize);
  const ImFont* small = math_font(FontFamily::Proportional, kScriptRunSize);
  const float row = base->FontSize > 0.0f ? base->FontSize * kRunSize / base->FontSize : kRunSize;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  float x = 0.0f;
  float y = 0.0f;
  for (const data::EqRun& run : runs) {
    const bool script = run.style == 1 || run.style == 2;
    const ImFont* font = script ? small : base;
    const float size = script ? kScriptRunSize : kRunSize;
    const float drop = run.style == 1 ? 0.0f : (run.style == 2 ? row - size : (row - size) / 2.0f);
    // Breaks between words: each word goes to the next row when it would pass the width.
    std::string_view text = run.text;
    while (!text.empty()) {
      std::size_t cut = text.find(' ', 1);
      cut = cut == std::string_view::npos ? text.size() : cut;
      const std::string_view word = text.substr(0, cut);
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
      if (x > 0.0f && x + w > avail) {
        x = 0.0f;
        y += row;
      }
      painter->AddText(font, size, ImVec2(origin.x + x, origin.y + y + drop), colour, word.data(),
                       word.data() + word.size());
      x += w;
      text.remove_prefix(cut);
    }
  }
  ImGui::Dummy(ImVec2(avail, y + row));
}

}  // namespace

const MathMeasurer& math_gui_measurer() {
  static const GuiMeasurer measurer;
  return measurer;
}

void math_paint_box(ImDrawList* painter, std::span<const MathItem> items, std::uint32_t colour, float x, float y) {
  const auto at = [x, y](MathPoint p) { return ImVec2(x + p.x, y + p.y); };
  for (const MathItem& item : items) {
    if (const auto* text = std::get_if<MathText>(&item)) {
      const MathGalley& g = *text->galley;
      if (g.text.empty()) continue;
      const std::uint32_t ink = g.colour != 0 ? g.colour : colour;
      painter->AddText(math_font(font_family(g.family), g.size), g.size, at(text->pos), ink, g.text.data(),
                       g.text.data() + g.text.size());
    } else if (const auto* rect = std::get_if<MathRect>(&item)) {
      painter->AddRectFilled(at(rect->min), at(rect->max), colour);
    } else if (const auto* line = std::get_if<MathPolyline>(&item)) {
      if (!(line->width > 0.0f) || line->points.size() < 2) continue;
      std::vector<ImVec2> points;
      points.reserve(line->points.size());
      for (const MathPoint& p : line->points) points.push_back(at(p));
      painter->AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, line->width);
    } else if (const auto* dot = std::get_if<MathDot>(&item)) {
      painter->AddCircleFilled(at(dot->center), dot->radius, colour);
    } else if (const auto* ring = std::get_if<MathRing>(&item)) {
      painter->AddCircle(at(ring->center), ring->radius, colour, 0, ring->width);
    }
  }
}

std::expected<EquationSize, std::string> math_check_equation(const MathMeasurer& fonts, const JsonValue& tree,
                                                             float size) {
  if (auto valid = math_validate_tree(tree); !valid) return std::unexpected(valid.error());
  constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
  const MathBox box = layout_math(MathContext{fonts, kWhite, kWhite}, tree, MathStyle{size, size, true});
  const bool finite = box.width - box.width == 0.0f && box.height - box.height == 0.0f && box.depth - box.depth == 0.0f;
  if (!finite || !(box.width > 0.0f))
    return std::unexpected(fmt::format("empty or not finite: {} x {}+{}", float_text(box.width),
                                       float_text(box.height), float_text(box.depth)));
  return EquationSize{box.width, box.height, box.depth};
}

std::expected<EquationSize, std::string> math_check_equation(const JsonValue& tree, float size) {
  if (ImGui::GetCurrentContext() == nullptr) return std::unexpected(std::string("no GUI context to lay out in"));
  return math_check_equation(math_gui_measurer(), tree, size);
}

void math_equation_widget(const data::CapData& cap, std::uint32_t text_colour) {
  if (!cap.math || !math_validate_tree(*cap.math)) {
    if (!cap.eq.empty()) show_runs(cap.eq, text_colour);
    return;
  }
  const float avail = math_max(ImGui::GetContentRegionAvail().x, kMinimumWidth);
  for (const MathBox& line : equation_lines(*cap.math, text_colour, avail)) show_box(line, text_colour, avail, kLineMargin);
}

void math_condition_row(std::uint32_t text_colour, std::uint32_t bullet_colour, std::string_view text,
                        const JsonValue* tree) {
  ImGui::BeginGroup();
  ImGui::PushStyleColor(ImGuiCol_Text, bullet_colour);
  ImGui::TextUnformatted("•");
  ImGui::PopStyleColor();
  ImGui::SameLine();
  if (tree != nullptr && math_validate_tree(*tree)) {
    const float avail = math_max(ImGui::GetContentRegionAvail().x, kMinimumWidth);
    MathBox box = layout_at(*tree, text_colour, kConditionSize, false);
    if (box.width > avail) {
      const float size = math_max(kConditionSize * avail / box.width, kConditionFloor);
      const MathContext context{math_gui_measurer(), text_colour, text_colour};
      box = layout_math(context, *tree, MathStyle{size, kConditionSize, false});
    }
    show_box(box, text_colour, avail, kConditionMargin);
  } else {
    // Lines of its own wrapping: the toolkit's would break after the point of a number.
    std::string lines;
    for (std::string_view line : math_wrap_lines_in_font(text, ImGui::GetContentRegionAvail().x, false)) {
      if (!lines.empty()) lines += '\n';
      lines += line;
    }
    ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
  }
  ImGui::EndGroup();
}

}  // namespace qv::math
