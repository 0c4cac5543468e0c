// The shared drawing pieces of the central screens (see widgets.hpp). The toolkit has no framed
// group that sizes itself to its content, so a frame is drawn behind its content afterwards: the
// content goes to the upper layer of a draw-list splitter, and once the group's height is known the
// frame is drawn into the lower layer.
#include "app/widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/screen_layout.hpp"
#include "math/math.hpp"
#include "unicode/utf8.hpp"

namespace qv::app {
namespace {

// Narrows the current window's content region to [cursor x, cursor x + width) for the life of the
// scope, inside a group. Both rectangles are narrowed because the toolkit reads the available width
// from one and the wrapping and item widths from the other. On the way out the group is made to
// claim the whole width, so that what follows is laid out below all of it.
class NarrowedGroup {
 public:
  explicit NarrowedGroup(float width) : window_(ImGui::GetCurrentWindow()) {
    ImGui::BeginGroup();
    work_max_x_ = window_->WorkRect.Max.x;
    content_max_x_ = window_->ContentRegionRect.Max.x;
    right_ = window_->DC.CursorPos.x + std::max(width, 1.0f);
    window_->WorkRect.Max.x = right_;
    window_->ContentRegionRect.Max.x = right_;
  }
  ~NarrowedGroup() {
    window_->WorkRect.Max.x = work_max_x_;
    window_->ContentRegionRect.Max.x = content_max_x_;
    window_->DC.CursorMaxPos.x = std::max(window_->DC.CursorMaxPos.x, right_);
    ImGui::EndGroup();
  }
  NarrowedGroup(const NarrowedGroup&) = delete;
  NarrowedGroup& operator=(const NarrowedGroup&) = delete;

 private:
  ImGuiWindow* window_;
  float work_max_x_ = 0.0f;
  float content_max_x_ = 0.0f;
  float right_ = 0.0f;
};

class PushedFont {
 public:
  explicit PushedFont(ImFont* font) { ImGui::PushFont(font); }
  ~PushedFont() { ImGui::PopFont(); }
  PushedFont(const PushedFont&) = delete;
  PushedFont& operator=(const PushedFont&) = delete;
};

class PushedTextColour {
 public:
  explicit PushedTextColour(std::uint32_t colour) { ImGui::PushStyleColor(ImGuiCol_Text, colour); }
  ~PushedTextColour() { ImGui::PopStyleColor(); }
  PushedTextColour(const PushedTextColour&) = delete;
  PushedTextColour& operator=(const PushedTextColour&) = delete;
};

void unformatted(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

// The most bytes one wrapped text item holds. The toolkit indexes the vertices of a draw list in 16
// bits and draws every glyph of a wrapped text item (four vertices each, those below the window
// too), so an item of more than 16,384 glyphs aborts the program; 4096 bytes stay far below that.
constexpr std::size_t kTextItemBytesMax = 4096;

// The toolkit puts a text's first line on a whole pixel and each further line one font size lower,
// so at 14.5, 13.5 or 11.5 points every other line would sit half a pixel off and be drawn blurred.
// Glyph quads keep their pixel height, so moving every vertex drawn since first_vertex to the nearest
// pixel row moves each quad as a whole onto the pixel grid.
void snap_to_pixel_rows(ImDrawList& draw_list, int first_vertex) {
  const float scale = ImGui::GetIO().DisplayFramebufferScale.y;
  const float pixels = scale > 0.0f ? scale : 1.0f;  // pixels per point
  for (int i = first_vertex; i < draw_list.VtxBuffer.Size; ++i) {
    float& y = draw_list.VtxBuffer[i].pos.y;
    y = std::floor(y * pixels + 0.5f) / pixels;
  }
}

// The lines of a text wrapped at wrap_width in the current font (math_wrap_lines), joined again into
// items of whole lines of at most kTextItemBytesMax bytes each; a single line longer than that
// (only glyphs without width make one) is cut at a character boundary. When the lines are more
// than max_lines (0: no limit), the first max_lines - 1 are kept and "…" is the last.
std::vector<std::string> text_items(std::string_view text, float wrap_width, bool after_commas,
                                    std::size_t max_lines) {
  std::vector<std::string_view> lines = math::math_wrap_lines_in_font(text, wrap_width, after_commas);
  if (max_lines > 0 && lines.size() > max_lines) {
    lines.resize(max_lines - 1);
    lines.push_back("…");
  }
  std::vector<std::string> items(1);
  for (std::string_view line : lines) {
    if (!items.back().empty() && items.back().size() + 1 + line.size() > kTextItemBytesMax) items.emplace_back();
    if (!items.back().empty()) items.back() += '\n';
    while (line.size() > kTextItemBytesMax) {
      std::size_t cut = kTextItemBytesMax;
      while (cut > 1 && unicode::unicode_is_continuation(static_cast<unsigned char>(line[cut]))) --cut;
      items.back().append(line.substr(0, cut));
      items.emplace_back();
      line.remove_prefix(cut);
    }
    items.back().append(line);
  }
  return items;
}

// The text drawn in the items of text_items, without the toolkit's own wrapping: one group, so
// that the items read as one (hover, size), with no space between their lines.
void draw_items(std::string_view text, float wrap_width, bool after_commas, std::size_t max_lines) {
  const std::vector<std::string> items = text_items(text, wrap_width, after_commas, max_lines);
  ImGui::PushTextWrapPos(-1.0f);
  ImGui::BeginGroup();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool last = i + 1 == items.size();
    if (!last) ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    unformatted(items[i]);
    if (!last) ImGui::PopStyleVar();
  }
  ImGui::EndGroup();
  ImGui::PopTextWrapPos();
}

void wrapped(std::string_view text) {
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const int first_vertex = draw_list.VtxBuffer.Size;
  ImGui::PushTextWrapPos(0.0f);
  app_long_text(text);
  ImGui::PopTextWrapPos();
  snap_to_pixel_rows(draw_list, first_vertex);
}

}  // namespace

BoxStyle app_card_style(const Palette& palette) { return {palette.card, palette.border, 16.0f, 16.0f, 10.0f}; }

BoxStyle app_equation_box_style(const Palette& palette) {
  return {palette.field, palette.border, 14.0f, 10.0f, 8.0f};
}

BoxStyle app_result_box_style(const Palette& palette) { return {palette.field, 0, 12.0f, 8.0f, 8.0f}; }

void app_framed(const BoxStyle& style, const std::function<void()>& content, float width) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList* draw_list = window->DrawList;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float outer = std::max(width > 0.0f ? width : ImGui::GetContentRegionAvail().x, 2.0f * style.pad_x + 1.0f);

  // A splitter of its own (not the draw list's built-in one), because frames nest: a result row's
  // frame sits inside the answer card's.
  ImDrawListSplitter splitter;
  splitter.Split(draw_list, 2);
  splitter.SetCurrentChannel(draw_list, 1);
  ImGui::SetCursorScreenPos(ImVec2(start.x + style.pad_x, start.y + style.pad_y));
  {
    NarrowedGroup inner(outer - 2.0f * style.pad_x);
    content();
  }
  const ImVec2 end(start.x + outer, ImGui::GetItemRectMax().y + style.pad_y);
  splitter.SetCurrentChannel(draw_list, 0);
  draw_list->AddRectFilled(start, end, style.fill, style.radius);
  if (style.border != 0) draw_list->AddRect(start, end, style.border, style.radius, 0, 1.0f);
  splitter.Merge(draw_list);

  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(outer, end.y - start.y));
}

void app_card(const Palette& palette, const std::function<void()>& content) {
  app_framed(app_card_style(palette), content);
  app_add_space(10.0f);
}

void app_width_group(float width, const std::function<void()>& content) {
  NarrowedGroup group(width);
  content();
}

void app_column_row(int columns, int used, const std::function<void(int)>& column) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float available = ImGui::GetContentRegionAvail().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float width = app_column_width(available, columns, spacing);
  float bottom = start.y;
  for (int i = 0; i < std::min(used, columns); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(start.x + static_cast<float>(i) * (width + spacing), start.y));
    ImGui::PushID(i);
    app_width_group(width, [&] { column(i); });
    ImGui::PopID();
    bottom = std::max(bottom, ImGui::GetItemRectMax().y);
  }
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(available, bottom - start.y));
}

float app_available_width() { return ImGui::GetContentRegionAvail().x; }

void app_add_space(float points) {
  // The same bookkeeping as the toolkit's own line advance, so that space at the end of a group or
  // of the scroll area still counts towards its size.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorPos.y += points;
  window->DC.CursorMaxPos.y =
      std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y - ImGui::GetStyle().ItemSpacing.y);
}

ImFont* app_bold_font(float size) { return math::math_font(math::FontFamily::Bold, size); }
ImFont* app_body_font() { return math::math_font(math::FontFamily::Proportional, 14.5f); }
ImFont* app_small_font() { return math::math_font(math::FontFamily::Proportional, 12.0f); }
ImFont* app_monospace_font() { return math::math_font(math::FontFamily::Monospace, 14.0f); }
ImFont* app_italic_font() { return math::math_font(math::FontFamily::Italic, 14.5f); }

void app_long_text(std::string_view text, bool after_commas, std::size_t max_lines) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float wrap_width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, window->DC.TextWrapPos);
  // Unwrapped, the toolkit draws a long text line by line and only the lines in view.
  if (!(wrap_width > 0.0f) || window->DC.TextWrapPos < 0.0f) {
    unformatted(text);
    return;
  }
  draw_items(text, wrap_width, after_commas, max_lines);
}

void app_text(std::string_view text, ImFont* font, std::uint32_t colour) {
  PushedFont pushed_font(font);
  PushedTextColour pushed_colour(colour);
  unformatted(text);
}

void app_text_wrapped(std::string_view text, ImFont* font, std::uint32_t colour) {
  PushedFont pushed_font(font);
  PushedTextColour pushed_colour(colour);
  wrapped(text);
}

void app_body_text(std::string_view text) {
  PushedFont pushed_font(app_body_font());
  wrapped(text);
}

void app_section_heading(std::uint32_t colour, std::string_view text) {
  app_text_wrapped(app_upper(text), app_bold_font(11.5f), colour);
}

WrapRow::WrapRow()
    : left_(ImGui::GetCursorScreenPos().x), right_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}

void WrapRow::place(float width) {
  if (!first_) {
    const float next_x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    if (next_x + width <= right_) ImGui::SameLine();
  }
  first_ = false;
}

void WrapRow::text(std::string_view text, ImFont* font, std::uint32_t colour) {
  if (text.empty()) return;
  PushedFont pushed_font(font);
  PushedTextColour pushed_colour(colour);
  const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  place(width);
  if (width > right_ - left_) {
    wrapped(text);
  } else {
    unformatted(text);
  }
}

bool WrapRow::link(std::string_view label) {
  const ImVec2 size = ImGui::CalcTextSize(label.data(), label.data() + label.size());
  place(size.x);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // The label and its place in the row name the button, so rows of links in one window (the notice
  // card's, the route banner's, the topic cards') never share an identity.
  ImGui::PushID(label.data(), label.data() + label.size());
  ImGui::PushID(links_++);
  const bool clicked = ImGui::InvisibleButton("##link", ImVec2(std::max(size.x, 1.0f), size.y));
  ImGui::PopID();
  ImGui::PopID();
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    draw_list->AddRectFilled(ImVec2(pos.x - 2.0f, pos.y), ImVec2(pos.x + size.x + 2.0f, pos.y + size.y),
                             ImGui::GetColorU32(ImGuiCol_HeaderHovered), 3.0f);
  }
  draw_list->AddText(pos, ImGui::GetColorU32(ImGuiCol_Text), label.data(), label.data() + label.size());
  return clicked;
}

void app_spinner(float size, std::uint32_t colour) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImRect box(pos, ImVec2(pos.x + size, pos.y + size));
  ImGui::ItemSize(box);
  if (!ImGui::ItemAdd(box, 0)) return;
  // The arc is built from the toolkit's precomputed circle samples, so turning it needs no
  // trigonometry here: three quarters of the circle, starting one sample further each 1/48 s.
  constexpr int kSamples = IM_DRAWLIST_ARCFAST_SAMPLE_MAX;
  const int first = static_cast<int>(ImGui::GetTime() * kSamples) % kSamples;
  const ImVec2 centre(pos.x + size * 0.5f, pos.y + size * 0.5f);
  const float radius = std::max(size * 0.5f - 4.0f, 2.0f);
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  draw_list->PathClear();
  draw_list->_PathArcToFastEx(centre, radius, first, first + kSamples * 3 / 4, 0);
  draw_list->PathStroke(colour, 0, 2.5f);
}

}  // namespace qv::app
