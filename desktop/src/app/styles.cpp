// The program's widget look: the toolkit's default visuals of the theme with the palette below,
// the corner radii and strokes on top, and the spacing shared by both themes.
#include "app/styles.hpp"

#include <imgui.h>

#include <cstdint>
#include <initializer_list>

#include "app/palette.hpp"

namespace qv::app {
namespace {

// The selection fill is the accent scaled by this factor in premultiplied form.
constexpr float selection_factor(bool dark) { return dark ? 0.45f : 0.25f; }

// ImGui blends straight (not premultiplied) alpha, so a premultiplied colour is divided back by
// its alpha; over any background the result is the same.
ImVec4 straight_from_premultiplied(std::uint32_t premultiplied) {
  const ImVec4 c = ImGui::ColorConvertU32ToFloat4(premultiplied);
  if (c.w <= 0.0f) return ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
  return ImVec4(c.x / c.w, c.y / c.w, c.z / c.w, c.w);
}

void set(ImGuiStyle& style, std::initializer_list<ImGuiCol> slots, const ImVec4& colour) {
  for (const ImGuiCol slot : slots) style.Colors[slot] = colour;
}

void set(ImGuiStyle& style, std::initializer_list<ImGuiCol> slots, std::uint32_t colour) {
  set(style, slots, ImGui::ColorConvertU32ToFloat4(colour));
}

}  // namespace

void app_apply_styles(bool dark) {
  ImGuiStyle& style = ImGui::GetStyle();
  style = ImGuiStyle();  // the toolkit's sizes; its colours are replaced next
  if (dark) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  // The widget roles are the screens' own colours: faint backgrounds take the panel colour, text
  // fields the field colour, windows the card colour and the panels the background colour.
  const Palette& p = app_palette(dark);
  set(style, {ImGuiCol_Text}, p.text);
  set(style, {ImGuiCol_Border, ImGuiCol_Separator}, p.border);
  // ImGui has no hyperlink colour; the accent marks what is checked, grabbed, targeted or navigated.
  set(style, {ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_SliderGrabActive, ImGuiCol_NavHighlight,
              ImGuiCol_DragDropTarget},
      p.accent);
  set(style, {ImGuiCol_TextSelectedBg, ImGuiCol_Header},
      straight_from_premultiplied(scale_colour(p.accent, selection_factor(dark))));
  // Hovered and pressed widgets take the theme's own fills instead of the toolkit's blue, and hints
  // in empty fields the muted text instead of the toolkit's grey (2.7:1 on the light field).
  const WidgetFills fills = widget_fills(dark);
  set(style, {ImGuiCol_ButtonHovered, ImGuiCol_FrameBgHovered, ImGuiCol_HeaderHovered}, fills.hovered);
  set(style, {ImGuiCol_ButtonActive, ImGuiCol_FrameBgActive, ImGuiCol_HeaderActive}, fills.active);
  set(style, {ImGuiCol_TextDisabled}, p.muted);
  set(style, {ImGuiCol_TableRowBgAlt}, p.panel);
  set(style, {ImGuiCol_FrameBg}, p.field);
  set(style, {ImGuiCol_WindowBg, ImGuiCol_PopupBg}, p.card);
  set(style, {ImGuiCol_ChildBg, ImGuiCol_MenuBarBg}, p.background);

  style.FrameRounding = 6.0f;
  style.GrabRounding = 6.0f;
  style.WindowRounding = 10.0f;
  style.FrameBorderSize = 1.0f;  // the 1-point border around buttons and fields
  app_text_styles(style);
}

void app_text_styles(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(8.0f, 7.0f);
  // ImGui has one frame padding for buttons and fields alike and no minimum widget height: 6
  // vertically makes a frame of the 14-point button font exactly 26 high (the 14.5-point body
  // font 26.5), so no interactive widget is lower than 26.
  style.FramePadding = ImVec2(10.0f, 6.0f);
}

bool app_toolkit_default_dark() {
  // A fresh ImGui style carries the toolkit's default colours; they are its dark visuals.
  const ImGuiStyle fresh;
  ImGuiStyle dark;
  ImGui::StyleColorsDark(&dark);
  for (int slot = 0; slot < ImGuiCol_COUNT; ++slot) {
    const ImVec4& a = fresh.Colors[slot];
    const ImVec4& b = dark.Colors[slot];
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w) return false;
  }
  return true;
}

}  // namespace qv::app
