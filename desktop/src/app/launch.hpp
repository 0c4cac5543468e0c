// The program's command line: the one pure scan that decides what a start does (version, usage,
// self-test or the window with its launch options), the version and usage lines, and the names shown.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::app {

// The application's own version (the model has its own, in the index).
inline constexpr std::string_view kAppVersion = "1.2.0";

// The options that reach the app creator. Each is absent when its option is not given, or when its
// first occurrence is the last argument; no value is checked here (the app creator judges them).
struct LaunchOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;

  bool operator==(const LaunchOptions&) const = default;
};

enum class LaunchAction { PrintVersion, PrintUsage, RunSelftest, OpenWindow };

// What a start does. options is filled only for OpenWindow: the other actions read no launch option.
struct LaunchDecision {
  LaunchAction action = LaunchAction::OpenWindow;
  LaunchOptions options;

  bool operator==(const LaunchDecision&) const = default;
};

// args are the arguments after the program's own name, in order. "-V"/"--version" wins over
// "-h"/"--help", which wins over "--selftest", each matched exactly and case-sensitively at any
// position, also where it stands as another option's value. Otherwise "--open", "--theme" and
// "--ask" are searched for separately: the argument after the first occurrence is the value,
// whatever it looks like, and later occurrences are never consulted. Every other argument is ignored.
LaunchDecision scan_arguments(std::span<const std::string_view> args);

// "QELVON " followed by the installed model's display name from the model index, or "QELVON" alone
// when the index has no row "linear_algebra". Any thread may call it.
std::string app_display_name();

// "QELVON " followed by display, or "QELVON" alone without one: the rule app_display_name applies.
std::string display_name_for(std::optional<std::string_view> display);

// The machine name, the window's application id (the X11 class name); never consults the index.
std::string app_program_name();

// The command that starts the program, the name of its executable, which the usage line names: a
// user who types what the usage line shows starts the program.
std::string_view app_command_name();

// "<display name> 1.2.0 (model linear_algebra)" and a newline.
std::string version_line(std::string_view display_name);

// "usage: <command> [--open <model>/<capability>] [--theme dark|light] [--ask "question"] |
// --selftest | --version" and a newline.
std::string usage_line(std::string_view command);

}  // namespace qv::app
