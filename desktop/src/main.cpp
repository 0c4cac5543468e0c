// The program's entry.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/process_memory.hpp"
#include "shell/run_desktop.hpp"

namespace {

// The main thread's entry catches everything, like every other thread's: an internal failure ends
// the program with a message and status 1 rather than an abort.
int run_guarded(int argc, char** argv) noexcept {
  try {
    return qv::shell::run_desktop(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QELVON stopped after an internal failure: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "QELVON stopped after an internal failure\n");
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  qv::platform::platform_keep_freed_memory();
  const int status = run_guarded(argc, argv);
  // Detached workers (a computation, the warm-up) may still be running when the window closes;
  // they end with the process. Ending without static destructors keeps them from touching data
  // that is being torn down under them.
  std::fflush(nullptr);
  std::quick_exit(status);
}
