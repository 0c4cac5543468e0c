// The program's main function: the version and usage lines, the self-test, or the window.
#include "shell/run_desktop.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/launch.hpp"
#include "app/screens.hpp"
#include "assets/assets.hpp"
#include "selftest/run.hpp"
#include "shell/make_app.hpp"
#include "shell/window.hpp"

namespace qv::shell {

int run_desktop(int argc, char** argv) {
  // Skips the program name; with argc 0 the range is empty rather than starting past its end.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  app::LaunchDecision decision = app::scan_arguments(args);
  // Only OpenWindow leaves the switch; the other actions return before any window or toolkit is
  // set up.
  switch (decision.action) {
    case app::LaunchAction::PrintVersion:
      fmt::print("{}", app::version_line(app::app_display_name()));
      return 0;
    case app::LaunchAction::PrintUsage:
      fmt::print("{}", app::usage_line(app::app_command_name()));
      return 0;
    case app::LaunchAction::RunSelftest:
      return selftest::run_selftest();
    case app::LaunchAction::OpenWindow:
      break;
  }

  WindowOptions window;
  window.title = app::app_display_name();
  window.app_id = app::app_program_name();
  window.icon_png = assets::assets_icon_png();
  // The creator below holds this by reference, which is sound because shell_run_window calls it
  // before returning.
  const app::LaunchOptions options = std::move(decision.options);
  // Blocks until the window closes. app_update runs in every frame, start_warm_up once, after the
  // first frames have settled and no input waits.
  const auto run = shell_run_window(
      window,
      [&options](app::GuiContextHandle context, float pixel_scale) {
        return make_app(options, std::move(context), pixel_scale);
      },
      &app::app_update, &start_warm_up);
  // An error means start-up failed before the frame loop; closing the window normally yields
  // status 0.
  if (!run) {
    fmt::print(stderr, "QELVON could not open its window: {}\n", run.error());
    return 1;
  }
  return 0;
}

}  // namespace qv::shell
