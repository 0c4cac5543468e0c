// The program's main function: version and usage lines, the self-test, or the window.
#pragma once

namespace qv::shell {

// The process exit status.
int run_desktop(int argc, char** argv);

}  // namespace qv::shell
