// The program's entry: answers the version and help requests; the window comes with the desktop work.
#include <fmt/core.h>

#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kDisplayName = "QELVON Linear Algebra";
constexpr std::string_view kProgramName = "qelvon-linear-algebra";
constexpr std::string_view kVersion = "1.2.0";
constexpr std::string_view kModelId = "linear_algebra";

// Compares whole arguments, case-sensitively and at any position, so "-v" or "--version=1" matches
// neither version spelling.
bool has_argument(std::span<const std::string_view> args, std::string_view a, std::string_view b) {
  for (std::string_view arg : args)
    if (arg == a || arg == b) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program's own name; with argc 0 both iterators are argv and the vector is empty. The
  // views point into argv, which outlives them.
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Tested before help, so "-h --version" prints the version line and exits with 0.
  if (has_argument(args, "-V", "--version")) {
    fmt::print("{} {} (model {})\n", kDisplayName, kVersion, kModelId);
    return 0;
  }
  if (has_argument(args, "-h", "--help")) {
    fmt::print("usage: {} [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version\n",
               kProgramName);
    return 0;
  }
  fmt::print(stderr, "QELVON could not open its window: the desktop window is not built yet\n");
  return 1;
}
