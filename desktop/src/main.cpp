// The program's entry.
#include <cstdio>
#include <cstdlib>

#include "shell/run_desktop.hpp"

int main(int argc, char** argv) {
  const int status = qv::shell::run_desktop(argc, argv);
  // Detached workers (a computation, the warm-up) may still be running when the window closes;
  // they end with the process. Ending without static destructors keeps them from touching data
  // that is being torn down under them.
  std::fflush(nullptr);
  std::quick_exit(status);
}
