#!/usr/bin/env bash
# Installs what is missing, builds the release tree and opens FILE (default: the bundled sample).
# ./run.sh --build only builds.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSOLVANE_BUILD_TESTS=OFF -DSOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)"

[ "${1:-}" = "--build" ] && exit 0
exec build/release/bin/solvane-ofd info "${1:-samples/welcome.ofd}"
