#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest. Exits non-zero on any failure or sanitizer report.
# With --fuzz SECONDS it runs the fuzz targets instead (tests/fuzz/run.sh); with --tsan it
# builds with ThreadSanitizer and runs the concurrency tests of the library (every test named
# *Concurrent*; Qt itself is not built for the sanitizer, so its queued signals cannot be followed).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
if [ "${1:-}" = "--fuzz" ]; then
  exec tests/fuzz/run.sh "${2:?usage: ./test.sh --fuzz SECONDS}"
fi
if [ "${1:-}" = "--tsan" ]; then
  cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DSOLVANE_TSAN=ON -DSOLVANE_BUILD_BENCH=OFF >/dev/null
  # The programs that hold concurrency tests.
  cmake --build build/tsan -j"$(nproc)" --target session_test zip_helper_test
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  export QT_QPA_PLATFORM=offscreen
  cd build/tsan
  exec ctest --output-on-failure -R Concurrent
fi
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DSOLVANE_SANITIZE=ON >/dev/null
cmake --build build/test -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd build/test
ctest --output-on-failure -j"$(nproc)"
