// The self-test run: every worked example of every installed model computed on worker threads, the
// documented questions routed back, the equations checked, and the report printed.
#pragma once

namespace qv::selftest {

// Prints the report on standard output; 0 when the verdict is PASS, 1 when FAIL.
int run_selftest();

}  // namespace qv::selftest
