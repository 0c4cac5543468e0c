// The top bar: the product word that leads Home, the ask box with "Ask", and at the right end
// "About" and the theme switch.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/frame_layout.hpp"
#include "app/navigation.hpp"
#include "app/screens.hpp"
#include "app/styles.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace {

constexpr float kProductWordSize = 19.0f;
const ImVec2 kAskBoxPadding{8.0f, 5.0f};

bool enter_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
}

float button_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

// Places the next item of the row so that an item of item_height sits in the middle of the row.
void centre_in_row(float row_top, float row_height, float item_height) {
  ImGui::SetCursorPosY(row_top + centred_offset(row_height, item_height));
}

void app_top_bar_actions(AppState& state, float row_top, float row_height) {
  const std::string switch_label(theme_switch_label(state.dark));
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const std::array<float, 2> widths{button_width(switch_label.c_str()), button_width("About")};
  const float right_edge = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  ImGui::SetCursorPosX(right_aligned_start(right_edge, ImGui::GetCursorPosX(), widths, spacing));

  centre_in_row(row_top, row_height, ImGui::GetFrameHeight());
  if (ImGui::Button(switch_label.c_str())) {
    state.dark = !state.dark;
    app_apply_styles(state.dark);
    app_start_restyle(state);
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch theme");

  ImGui::SameLine(0.0f, spacing);
  centre_in_row(row_top, row_height, ImGui::GetFrameHeight());
  if (ImGui::Button("About")) state.about_open = true;
}

void app_top_bar(AppState& state, std::uint32_t accent) {
  ImFont* word_font = math::math_font(math::FontFamily::Bold, kProductWordSize);
  ImGui::PushFont(word_font);
  const float word_height = ImGui::GetFrameHeight();
  ImGui::PopFont();
  const float field_height = ImGui::GetFontSize() + kAskBoxPadding.y * 2.0f;
  const float row_height = std::max({word_height, field_height, ImGui::GetFrameHeight()});
  const float row_top = ImGui::GetCursorPosY();

  // The product word: a frameless button, so only its text shows.
  centre_in_row(row_top, row_height, word_height);
  ImGui::PushFont(word_font);
  ImGui::PushStyleColor(ImGuiCol_Text, accent);
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const bool go_home = ImGui::Button("QELVON");
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
  ImGui::PopFont();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Home");
  if (go_home) app_go_home(state);

  ImGui::SameLine(0.0f, 10.0f);
  centre_in_row(row_top, row_height, field_height);
  ImGui::SetNextItemWidth(ask_box_width(ImGui::GetContentRegionAvail().x));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, kAskBoxPadding);
  ImGui::InputTextWithHint("##ask", kAskHint.data(), &state.question);
  ImGui::PopStyleVar();
  // A single-line field gives up the focus on Enter, so "lost focus with Enter this frame" is Enter
  // in the box, and not Enter meant for another widget.
  const bool enter_in_box = ImGui::IsItemDeactivated() && enter_pressed();

  ImGui::SameLine();
  centre_in_row(row_top, row_height, ImGui::GetFrameHeight());
  ImGui::BeginDisabled(text_is_blank(state.question));
  const bool ask_clicked = ImGui::Button("Ask");
  ImGui::EndDisabled();
  if (ask_clicked || enter_in_box) app_submit_question(state);

  app_top_bar_actions(state, row_top, row_height);
}

}  // namespace

void app_top_bar_panel(AppState& state, const Palette& palette) { app_top_bar(state, palette.accent); }

}  // namespace qv::app
