// The program's entry: answers the version and help requests; the self-test and the window come
// with the desktop work, and until then a start that needs them fails with status 1.
#include <fmt/core.h>

#include <string_view>
#include <vector>

#include "app/launch.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const qv::app::LaunchDecision decision = qv::app::scan_arguments(args);
  switch (decision.action) {
    case qv::app::LaunchAction::PrintVersion:
      fmt::print("{}", qv::app::version_line(qv::app::app_display_name()));
      return 0;
    case qv::app::LaunchAction::PrintUsage:
      fmt::print("{}", qv::app::usage_line(qv::app::app_program_name()));
      return 0;
    case qv::app::LaunchAction::RunSelftest:
      fmt::print(stderr, "the self-test is not built yet\n");
      return 1;
    case qv::app::LaunchAction::OpenWindow:
      break;
  }
  fmt::print(stderr, "QELVON could not open its window: the desktop window is not built yet\n");
  return 1;
}
