// The app creator's decisions from the launch options: the theme chosen at start-up, and the screen
// that "--ask" or "--open" gives before the first frame.
#include <string_view>

#include "app/navigation.hpp"
#include "data/model_index.hpp"

namespace qv::app {

bool app_choose_dark(const std::optional<std::string>& theme, bool toolkit_default_dark) {
  if (theme == "dark") return true;
  if (theme == "light") return false;
  return toolkit_default_dark;
}

void app_apply_launch(AppState& state, const LaunchOptions& options) {
  if (options.ask) {
    state.question = *options.ask;
    app_submit_question(state);
    return;
  }
  if (!options.open) return;
  const std::string_view open = *options.open;
  const std::size_t slash = open.find('/');
  const std::string_view model_part = open.substr(0, slash);
  const std::string_view capability_part = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
  if (model_part != data::kInstalledModelId) return;
  if (capability_part.empty())
    state.screen = ModelOverviewScreen{std::string(model_part)};
  else
    app_open_capability(state, model_part, capability_part, true);
}

}  // namespace qv::app
