// The command-line scan's decisions, and the exact version and usage lines and names.
#include "app/launch.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace qv::app {
namespace launch_test {
namespace {

using enum LaunchAction;

// Feeds argument lists to scan_arguments and compares whole decisions, then checks the fixed texts
// character for character. The scan looks for the version flag first, then help, then the
// self-test, anywhere in the list and even in the place of another option's value. When none of
// them is present it opens a window with the three launch options, each looked up on its own.
// Unknown arguments do not stop it.
struct ScanCase {
  const char* name;
  std::initializer_list<std::string_view> args;
  LaunchDecision expected;
};

// Shortens the window cases. An absent option is {} and differs from an empty string, as the case
// with an empty ask value needs.
LaunchDecision window(std::optional<std::string> open, std::optional<std::string> theme,
                      std::optional<std::string> ask) {
  return {.action = OpenWindow, .options = {.open = open, .theme = theme, .ask = ask}};
}

// The options are empty in these three, so a decision that kept an open or ask value beside the
// action would not compare equal.
const LaunchDecision kVersion{.action = PrintVersion, .options = {}};
const LaunchDecision kUsage{.action = PrintUsage, .options = {}};
const LaunchDecision kSelftest{.action = RunSelftest, .options = {}};

TEST(ScanArguments, DecidesByPriorityAndTakesFirstValues) {
  // In "--open --theme dark" the open value is "--theme", yet the separate search for the theme
  // still finds "--theme" and takes "dark". In "--ask q --theme" nothing follows the last name, so
  // the theme is absent.
  const ScanCase cases[] = {
      {"no arguments", {}, window({}, {}, {})},
      {"short version", {"-V"}, kVersion},
      {"long version after others", {"--open", "x/y", "--version"}, kVersion},
      {"version beats help", {"--help", "--version"}, kVersion},
      {"version as the value of ask", {"--ask", "-V"}, kVersion},
      {"short help", {"-h"}, kUsage},
      {"help beats selftest", {"--selftest", "--help"}, kUsage},
      {"help as the value of open", {"--open", "--help"}, kUsage},
      {"selftest ignores launch options", {"--open", "linear_algebra/trace", "--ask", "q", "--selftest"}, kSelftest},
      {"checks are case-sensitive", {"-v", "--VERSION", "-H", "--SELFTEST"}, window({}, {}, {})},
      {"all three options",
       {"--open", "linear_algebra/determinant_2x2", "--theme", "dark", "--ask", "det of [[1,2],[3,4]]"},
       window("linear_algebra/determinant_2x2", "dark", "det of [[1,2],[3,4]]")},
      {"open as the last argument is absent", {"--theme", "light", "--open"}, window({}, "light", {})},
      {"first occurrence wins", {"--open", "a/b", "--open", "c/d"}, window("a/b", {}, {})},
      {"first occurrence last, later one ignored", {"--ask", "q", "--theme"}, window({}, {}, "q")},
      {"value looks like an option, options searched separately", {"--open", "--theme", "dark"},
       window("--theme", "dark", {})},
      {"unknown arguments ignored", {"--verbose", "stray", "--theme", "sepia", "-x"}, window({}, "sepia", {})},
      {"empty value is a value", {"--ask", ""}, window({}, {}, "")},
      {"option names match exactly", {"--open=a/b", "--Theme", "dark", "--ask "}, window({}, {}, {})},
  };
  for (const ScanCase& c : cases) {
    // The views point at string literals, so copying them into the vector copies no text and they
    // stay valid through the call.
    const std::vector<std::string_view> args(c.args);
    EXPECT_EQ(scan_arguments(args), c.expected) << c.name;
  }
}

TEST(LaunchTexts, AreExact) {
  struct TextCase {
    const char* name;
    std::string actual;
    std::string expected;
  };
  // The version and usage lines carry their own newline, while the names have none. Without an
  // installed row the display name loses its model part, and the version line built from it does
  // too.
  const TextCase cases[] = {
      {"display name", app_display_name(), "QELVON Linear Algebra"},
      {"display name without the installed row", display_name_for(std::nullopt), "QELVON"},
      {"program name", app_program_name(), "qelvon-linear-algebra"},
      {"version line", version_line(app_display_name()), "QELVON Linear Algebra 1.2.0 (model linear_algebra)\n"},
      {"version line without the installed row", version_line(display_name_for(std::nullopt)),
       "QELVON 1.2.0 (model linear_algebra)\n"},
      {"command name", std::string(app_command_name()), "qelvon"},
      {"usage line", usage_line(app_command_name()),
       "usage: qelvon [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | "
       "--selftest | --version\n"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
}  // namespace launch_test
}  // namespace qv::app
