#!/usr/bin/env bash
# Builds the program (installing what is missing) and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target qelvon
exec build/bin/qelvon "$@"
