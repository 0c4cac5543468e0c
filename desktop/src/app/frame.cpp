// The frame update: the workers' messages, the palette and the keys, then the window's panels laid
// out as fixed windows over the display (the top bar, the side panel with its draggable edge, the
// central panel) and the About window.
#include <imgui.h>

#include <string>

#include "app/frame_layout.hpp"
#include "app/launch.hpp"
#include "app/navigation.hpp"
#include "app/screens.hpp"

namespace qv::app {
namespace {

// The panels are laid out by the frame, never by the user or a saved layout, and a click in one must
// not lift it over the About window.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
// The panels' own scrolling would fight the scroll areas their contents make.
constexpr ImGuiWindowFlags kPanelNoScroll = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

const ImVec2 kTopBarPadding{14.0f, 9.0f};
const ImVec2 kSidePanelPadding{12.0f, 12.0f};
const ImVec2 kCentralPadding{20.0f, 14.0f};
// How far the side panel's drag handle reaches to each side of its edge.
constexpr float kSplitterHalfWidth = 3.0f;
constexpr float kAboutWidth = 420.0f;

struct PanelFrame {
  std::uint32_t fill;
  std::uint32_t border;  // only drawn when border_width > 0
  float border_width;
  ImVec2 padding;
};

// Begins a panel window over rect with its frame. The frame's style is popped at once: it is read
// when the window begins, and tooltips and pop-ups opened inside must keep the toolkit's look.
void begin_panel(const char* id, const PanelRect& rect, const PanelFrame& frame, ImGuiWindowFlags extra) {
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, frame.border);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.border_width);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, frame.padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::Begin(id, nullptr, kPanelFlags | extra);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

// Draws the top bar and returns its outer height, for the next frame's layout.
float draw_top_bar(AppState& state, const Palette& palette, const PanelRect& rect) {
  begin_panel("##top_bar", rect, {palette.panel, palette.border, 1.0f, kTopBarPadding}, kPanelNoScroll);
  const float content_top = ImGui::GetCursorPosY();
  app_top_bar_panel(state, palette);
  // The row ended, so the cursor stands one item spacing below its bottom.
  const float content_height = ImGui::GetCursorPosY() - content_top - ImGui::GetStyle().ItemSpacing.y;
  ImGui::End();
  return content_height + kTopBarPadding.y * 2.0f;
}

void draw_side_panel(AppState& state, const Palette& palette, const PanelRect& rect) {
  begin_panel("##side_panel", rect, {palette.panel, palette.border, 1.0f, kSidePanelPadding}, kPanelNoScroll);
  app_search_box(state, palette);
  ImGui::End();
}

void draw_central_panel(AppState& state, const Palette& palette, const PanelRect& rect) {
  begin_panel("##central_panel", rect, {palette.background, palette.border, 0.0f, kCentralPadding}, kPanelNoScroll);
  app_central_scroll(state, palette);
  ImGui::End();
}

// The side panel's right edge as a drag handle: an invisible button in a window of its own over the
// edge. It lies above the panels although it is begun before them, because the toolkit keeps windows
// that never come to the front (the panels) behind all others.
void draw_side_splitter(const PanelRect& side, float& side_width) {
  static float grab_offset = 0.0f;
  const ImVec2 size{kSplitterHalfWidth * 2.0f, side.height};
  if (size.y <= 0.0f) return;
  ImGui::SetNextWindowPos(ImVec2(side.x + side.width - kSplitterHalfWidth, side.y));
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
  // Not NoBringToFrontOnFocus: the toolkit puts such windows behind all others, under the panels.
  ImGui::Begin("##side_splitter", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(3);
  ImGui::InvisibleButton("##side_edge", size);
  const float pointer_x = ImGui::GetIO().MousePos.x;
  if (ImGui::IsItemActivated()) grab_offset = pointer_x - side_width;
  if (ImGui::IsItemActive()) side_width = side_width_dragged(pointer_x, grab_offset);
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  ImGui::End();
}

void draw_about_window(AppState& state, const Palette& palette) {
  bool open = state.about_open;
  if (open) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // Height 0 lets the window fit its content; the width is fixed, so the text wraps at it.
    ImGui::SetNextWindowSize(ImVec2(kAboutWidth, 0.0f), ImGuiCond_Appearing);
    const std::string title = "About " + app_display_name();
    if (ImGui::Begin(title.c_str(), &open,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings))
      app_about_contents(palette.muted, palette.accent);
    ImGui::End();
  }
  state.about_open = open;
}

}  // namespace

void app_update(AppState& state, const FrameKeys& keys) {
  // The top bar's height follows its content, which is only known once it has been drawn.
  static float top_bar_height = 0.0f;
  // Remembered for the run only: nothing of the window is stored between runs.
  static float side_width = kSidePanelDefaultWidth;

  app_take_messages(state);
  const Palette& palette = app_palette(state.dark);

  const KeyActions actions = app_key_actions(keys, state.capability() != nullptr);
  if (actions.focus_search) state.focus_search = true;
  if (actions.start_compute) app_start_compute(state);

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The drag is taken first so the panels of this very frame already have the new width: a frame
  // loop that waits for events would otherwise show a stale edge until the next event.
  draw_side_splitter(frame_layout(display.x, display.y, top_bar_height, side_width).side_panel, side_width);
  const FrameLayout layout = frame_layout(display.x, display.y, top_bar_height, side_width);
  top_bar_height = draw_top_bar(state, palette, layout.top_bar);
  draw_side_panel(state, palette, layout.side_panel);
  draw_central_panel(state, palette, layout.central);
  draw_about_window(state, palette);
}

}  // namespace qv::app
