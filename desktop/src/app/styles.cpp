// The program's widget look: the toolkit's default visuals of the theme with the palette below,
// the corner radii and strokes on top, and the spacing shared by both themes.
#include "app/styles.hpp"

#include <imgui.h>

#include <cstdint>
#include <initializer_list>

#include "app/palette.hpp"

namespace qv::app {
namespace {

// The widget roles of one theme, as opaque packed colours. The selection fill is the accent scaled
// by selection_factor in premultiplied form.
struct WidgetPalette {
  std::uint32_t text;
  std::uint32_t border;
  std::uint32_t accent;
  std::uint32_t faint_background;
  std::uint32_t field_background;
  std::uint32_t window_fill;
  std::uint32_t panel_fill;
  float selection_factor;
};

constexpr WidgetPalette kDarkWidgets{rgb(0xe8e6ef), rgb(0x302e3b), rgb(0xff5c93), rgb(0x17161d),
                                     rgb(0x14131a), rgb(0x1d1c25), rgb(0x121117), 0.45f};
constexpr WidgetPalette kLightWidgets{rgb(0x1d1b26), rgb(0xe0dee8), rgb(0xe0306f), rgb(0xeeecf3),
                                      rgb(0xfaf9fc), rgb(0xffffff), rgb(0xf5f4f8), 0.25f};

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
  const WidgetPalette& p = dark ? kDarkWidgets : kLightWidgets;
  set(style, {ImGuiCol_Text}, p.text);
  set(style, {ImGuiCol_Border, ImGuiCol_Separator}, p.border);
  // ImGui has no hyperlink colour; the accent marks what is checked, grabbed, targeted or navigated.
  set(style, {ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_SliderGrabActive, ImGuiCol_NavHighlight,
              ImGuiCol_DragDropTarget},
      p.accent);
  set(style, {ImGuiCol_TextSelectedBg, ImGuiCol_Header},
      straight_from_premultiplied(scale_colour(p.accent, p.selection_factor)));
  set(style, {ImGuiCol_TableRowBgAlt}, p.faint_background);
  set(style, {ImGuiCol_FrameBg}, p.field_background);
  set(style, {ImGuiCol_WindowBg, ImGuiCol_PopupBg}, p.window_fill);
  set(style, {ImGuiCol_ChildBg, ImGuiCol_MenuBarBg}, p.panel_fill);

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
