#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz, writes their seeds and runs every
# target for SECONDS, two at a time. Inputs found interesting are kept in
# build/fuzz/corpus/<target>/ across runs; crashes, leaks, timeouts and memory
# exhaustion land in build/fuzz/findings/<target>/. Exits non-zero on any finding.
# Usage: tests/fuzz/run.sh SECONDS
set -euo pipefail

seconds=${1:?usage: tests/fuzz/run.sh SECONDS}
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/fuzz"
parallel=2

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DSOLVANE_FUZZ=ON -DSOLVANE_BUILD_TESTS=OFF \
  -DSOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$parallel"

rm -rf "$build/seeds" "$build/findings" "$build/logs"
mkdir -p "$build/logs"
"$build/bin/make_seeds" "$build/seeds"

# The targets create and delete many files: they work on a memory file system when there is one.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base="$build"
scratch=$(mktemp -d "$scratch_base/solvane-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1"

# Runs one target; its exit status goes to logs/<target>.status. Its standard output
# (error lines of the code under test) is closed.
run_target() {
  local name=$1 status=0
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$scratch/$name"
  TMPDIR="$scratch/$name" "$build/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -close_fd_mask=1 -artifact_prefix="$build/findings/$name/" "$build/corpus/$name" "$build/seeds/$name" \
    >"$build/logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$name.status"
}

targets=()
for binary in "$build"/bin/fuzz_*; do
  targets+=("$(basename "$binary")")
done

running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
  echo "fuzzing $name for $seconds s"
  run_target "$name" &
  running=$((running + 1))
done
wait

failed=0
for name in "${targets[@]}"; do
  status=$(cat "$build/logs/$name.status")
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$build/logs/$name.log" | tail -1 || true)
  if [ "$status" != 0 ] || [ -n "$(ls -A "$build/findings/$name")" ]; then
    echo "FINDING in $name (exit $status): $build/logs/$name.log, $build/findings/$name/" >&2
    failed=1
  else
    echo "clean: $name (${runs:-no summary})"
  fi
done
exit "$failed"
