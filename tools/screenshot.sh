#!/usr/bin/env bash
# Takes a screenshot of the viewer showing FILE (default samples/welcome.ofd) under Xvfb and
# writes it to OUT (default docs/screenshot.png). Needs a release build (./run.sh --build).
# Usage: tools/screenshot.sh [FILE] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${SOLVANE_SCREENSHOT_SCREEN:-}" ]; then
  export SOLVANE_SCREENSHOT_SCREEN=1
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$0" "$@"
fi

file=${1:-samples/welcome.ofd}
out=${2:-docs/screenshot.png}
scratch=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# A fresh home, so that no saved window place or recent file shows.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
export XDG_RUNTIME_DIR=$scratch/run
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

build/release/bin/solvane-ofd-reader "$file" &
pid=$!
window=$(timeout 60 xdotool search --sync --name "SolvaneOFD印章阅读器" | head -1)
sleep "${SOLVANE_SCREENSHOT_DELAY:-4}"  # time to draw the first pages
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "$out"
