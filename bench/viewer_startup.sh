#!/usr/bin/env bash
# Time from starting the viewer process to its first page on screen, under Xvfb: the viewer
# logs the moment the first page of a document is shown; the script times that line against
# the process start. Usage: bench/viewer_startup.sh VIEWER FILE [RUNS]
set -euo pipefail
if [ -z "${SOLVANE_BENCH_SCREEN:-}" ]; then
  export SOLVANE_BENCH_SCREEN=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
viewer=$1 file=$2 runs=${3:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config
export XDG_RUNTIME_DIR=$scratch/run
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
log=$(dirname "$(readlink -f "$viewer")")/../log/SolvaneOFDReader_log.log
for run in $(seq "$runs"); do
  before=$(wc -l < "$log" 2>/dev/null || echo 0)
  start=$(date +%s%N)
  "$viewer" "$file" &
  pid=$!
  until tail -n +"$((before + 1))" "$log" 2>/dev/null | grep -q "首页已显示"; do sleep 0.005; done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "run $run: $(( (end - start) / 1000000 )) ms from process start to the first page"
done
