#!/usr/bin/env bash
# Installs what is missing, builds the release tree and opens FILE (default: the bundled sample)
# in the viewer; without a display it prints the file's summary instead.
# The first run also makes a demonstration UKey (a software token) to stamp with.
# ./run.sh --build only builds (and makes that token).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSOLVANE_BUILD_TESTS=OFF -DSOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)"

# Where the software key library looks for its token.
token="${SOLVANE_SOFTKEY:-${HOME:-}/.local/share/SolvaneOFD/softkey}"
if [ ! -e "$token/token.dat" ] && build/release/bin/solvane-ofd softkey demo "$token" --pin 123456 >/dev/null; then
  echo "已创建演示用软件UKey：$token，PIN码：123456"
  echo "Created a demo software UKey in $token; its PIN is 123456"
fi

[ "${1:-}" = "--build" ] && exit 0
file="${1:-samples/welcome.ofd}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "没有图形显示（DISPLAY 与 WAYLAND_DISPLAY 均未设置），改为输出文件信息 / No display (neither DISPLAY nor WAYLAND_DISPLAY is set): printing solvane-ofd info instead"
  exec build/release/bin/solvane-ofd info "$file"
fi
exec build/release/bin/solvane-ofd-reader "$file"
