#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs all tests: first the normal build, with
# warnings as errors, then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc 2>/dev/null || echo 2)

# Line tables only (-g1) in place of RelWithDebInfo's full debug information: a failure's stack
# trace still names each file and line, the code is the same, and the libraries compile in about
# two thirds of the time. (A build configured without these flags, scripts/run.sh's on its own,
# keeps the full information for a debugger.)
release_flags="-O2 -g1 -DNDEBUG"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$release_flags" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

# The sanitizer tree runs the first build's generators (their output is the same) rather than
# compiling them again under the sanitizers.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF -DQV_WERROR=ON \
  -DQV_HOST_TOOLS_DIR="$PWD/build" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
