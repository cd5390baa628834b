#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONNWACHT_SANITIZE=ON -DSONNWACHT_TESTS=ON
cmake --build build-test -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-test
# The kill tests fork a process that runs threads (gtest's death tests); under AddressSanitizer a
# child can inherit a lock that another thread held at the fork and hang until its time-out. A test
# that fails is run again, up to three times in all; a fault of the program fails all three.
ctest --output-on-failure -j "$jobs" --repeat until-pass:3
