// The command-line scan, the version and usage lines, and the display and program names.
#include "app/launch.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace qv::app {
namespace {

// The application's own version, distinct from the model's version in the index.
constexpr std::string_view kVersion = "1.2.0";
// The id of the one installed model; the program-name suffix is hyphenated, unlike the id.
constexpr std::string_view kInstalledModelId = "linear_algebra";
constexpr std::string_view kProgramNameSuffix = "linear-algebra";

// The `display` of the model index's row "linear_algebra" (absent without such a row). Until the
// index reader is in, this is that row's compiled-in value.
std::optional<std::string> data_installed_display() { return std::string("Linear Algebra"); }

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
  const std::optional<std::string> display = data_installed_display();
  return display_name_for(display ? std::optional<std::string_view>(*display) : std::nullopt);
}

std::string app_program_name() { return fmt::format("qelvon-{}", kProgramNameSuffix); }

std::string version_line(std::string_view display_name) {
  return fmt::format("{} {} (model {})\n", display_name, kVersion, kInstalledModelId);
}

std::string usage_line(std::string_view program_name) {
  return fmt::format(
      "usage: {} [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version\n",
      program_name);
}

}  // namespace qv::app
