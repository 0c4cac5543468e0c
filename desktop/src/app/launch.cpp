// The command-line scan, the version and usage lines, and the display and program names.
#include "app/launch.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "data/model_index.hpp"

namespace qv::app {
namespace {

// The application's own version, distinct from the model's version in the index.
// The program-name suffix is hyphenated, unlike the installed model's id.
constexpr std::string_view kProgramNameSuffix = "linear-algebra";

bool has_any(std::span<const std::string_view> args, std::string_view a, std::string_view b) {
  return std::ranges::any_of(args, [&](std::string_view arg) { return arg == a || arg == b; });
}

// The argument after the first occurrence of name; absent when name is missing or is the last argument.
std::optional<std::string> value_after_first(std::span<const std::string_view> args, std::string_view name) {
  const auto it = std::ranges::find(args, name);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return std::string(*(it + 1));
}

}  // namespace

LaunchDecision scan_arguments(std::span<const std::string_view> args) {
  if (has_any(args, "-V", "--version")) return {.action = LaunchAction::PrintVersion, .options = {}};
  if (has_any(args, "-h", "--help")) return {.action = LaunchAction::PrintUsage, .options = {}};
  if (std::ranges::find(args, std::string_view("--selftest")) != args.end())
    return {.action = LaunchAction::RunSelftest, .options = {}};
  return {.action = LaunchAction::OpenWindow,
          .options = {.open = value_after_first(args, "--open"),
                      .theme = value_after_first(args, "--theme"),
                      .ask = value_after_first(args, "--ask")}};
}

std::string display_name_for(std::optional<std::string_view> display) {
  if (!display) return "QELVON";
  return fmt::format("QELVON {}", *display);
}

std::string app_display_name() {
  const data::IndexModel* model = data::data_find_model(data::data_model_index(), data::kInstalledModelId);
  return display_name_for(model != nullptr ? std::optional<std::string_view>(model->display) : std::nullopt);
}

std::string app_program_name() { return fmt::format("qelvon-{}", kProgramNameSuffix); }

std::string_view app_command_name() { return "qelvon"; }

std::string version_line(std::string_view display_name) {
  return fmt::format("{} {} (model {})\n", display_name, kAppVersion, data::kInstalledModelId);
}

std::string usage_line(std::string_view command) {
  return fmt::format(
      "usage: {} [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version\n",
      command);
}

}  // namespace qv::app
