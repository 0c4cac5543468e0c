// The central panel: the scroll area shared by every screen, the centred column and the screen
// dispatcher, which draws the notice card, then Home, the model overview or the capability screen,
// and applies what the user did on a capability screen once it is drawn.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/navigation.hpp"
#include "app/screen_layout.hpp"
#include "app/screens.hpp"
#include "app/widgets.hpp"
#include "data/model_index.hpp"

namespace qv::app {
namespace {

void apply_requests(AppState& state, const FrameRequests& requests) {
  if (requests.reset) {
    if (CapabilityScreen* screen = state.capability()) app_reset_to_example(screen->request);
  }
  // Reset recomputes the worked example at once, like opening it.
  if (requests.compute || requests.reset) app_start_compute(state);
  if (requests.alternative) app_apply_routed_question(state, requests.alternative->model_id, requests.alternative->key);
}

void app_capability_screen(AppState& state, CapabilityScreen& screen, const Palette& palette) {
  // The routed question's first missing input is focused on the first capability frame after it
  // is set, and only then.
  const std::optional<std::string> missing_input = std::exchange(state.missing_input, std::nullopt);
  FrameRequests requests;

  if (app_route_banner_visible(state.route, state.routed_capability, app_screen_model_id(screen), screen.key)) {
    app_card(palette, [&] { app_route_banner(state, screen, palette, requests); });
  }
  app_card(palette, [&] { app_capability_head(screen, palette); });
  app_card(palette, [&] { app_form_card(state, screen, palette, missing_input, requests); });
  if (screen.answer) {
    const ShownAnswer& answer = *screen.answer;
    app_card(palette, [&] { app_answer_card(answer, palette); });
    if (answer.solved && answer.answer.explanation) {
      app_card(palette, [&] { app_explanation_card(*answer.answer.explanation); });
    }
  }
  app_figures_section(screen, palette);

  // The screen may be replaced from here on; nothing below touches it.
  apply_requests(state, requests);
}

}  // namespace

void app_central_scroll(AppState& state, const Palette& palette) {
  // Set before the area begins, so the offset is 0 in this very frame, not the next.
  if (std::exchange(state.scroll_to_top, false)) ImGui::SetNextWindowScroll(ImVec2(-1.0f, 0.0f));
  // One identity for every screen: the offset carries over from one screen to the next.
  if (ImGui::BeginChild("central_scroll", ImVec2(0.0f, 0.0f), false)) app_central_column(state, palette);
  ImGui::EndChild();
}

void app_central_column(AppState& state, const Palette& palette) {
  const CentralColumnLayout layout = app_central_column_layout(app_available_width());
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + layout.indent);
  app_width_group(layout.width, [&] { app_central_screen(state, palette); });
}

void app_central_screen(AppState& state, const Palette& palette) {
  if (state.notice) {
    std::optional<SearchRow> chosen;
    app_card(palette, [&] { chosen = app_notice_card(*state.notice, palette); });
    if (chosen) {
      state.notice.reset();
      app_open_capability(state, chosen->model_id, chosen->key, true);
    }
  }

  if (std::holds_alternative<HomeScreen>(state.screen)) {
    app_capability_grid(state, palette, data::kInstalledModelId);
  } else if (const auto* overview = std::get_if<ModelOverviewScreen>(&state.screen)) {
    const std::string model_id = overview->model_id;
    app_capability_grid(state, palette, model_id);
  } else if (CapabilityScreen* screen = state.capability()) {
    app_capability_screen(state, *screen, palette);
  }
  app_add_space(24.0f);
}

}  // namespace qv::app
