// The app creator, in the order of start-up: fonts, theme, channel, state, launch options; and the
// warm-up, started once the window's first frames are on screen.
#include "shell/make_app.hpp"

#include <imgui.h>

#include <utility>

#include "app/navigation.hpp"
#include "app/styles.hpp"
#include "math/math.hpp"

namespace qv::shell {

std::unique_ptr<app::AppState> make_app(const app::LaunchOptions& options, app::GuiContextHandle context,
                                        float pixel_scale) {
  // The window may have loaded the atlas for this scale already, while the window system started.
  if (ImGui::GetIO().Fonts->Fonts.empty()) math::math_install_fonts(pixel_scale);
  const bool dark = app::app_choose_dark(options.theme, app::app_toolkit_default_dark());
  app::app_apply_styles(dark);
  auto [result_tx, result_rx] = app::make_result_channel();
  auto state = std::make_unique<app::AppState>(std::move(result_tx), std::move(result_rx), std::move(context));
  state->dark = dark;
  app::app_apply_launch(*state, options);
  return state;
}

void start_warm_up() {
  // Without the warm-up the first question or computation builds the model itself.
  static_cast<void>(app::app_spawn_detached([] { app::app_warm_up(); }));
}

}  // namespace qv::shell
