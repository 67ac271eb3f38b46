#!/usr/bin/env bash
# Times unzip -q and zip -9 -q -r on the package zip_bench uses, for comparison with
# the zip helper's figures. Usage: bench/compare_zip.sh [path/to/zip_bench]
set -euo pipefail
bench="${1:-build/bench/bin/zip_bench}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bytes="$("$bench" --write-data="$work")"
mb="$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')"

seconds() {  # runs "$@" and prints the wall time in seconds
  local start end
  start="$(date +%s.%N)"
  "$@"
  end="$(date +%s.%N)"
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

unzip_s="$(seconds unzip -q "$work/package.ofd" -d "$work/unzipped")"
zip_s="$(cd "$work/package" && seconds zip -9 -q -r "$work/zipped.zip" .)"
printf 'data: %.1f MB\n' "$mb"
report() { awk -v n="$1" -v s="$2" -v mb="$mb" 'BEGIN { printf "%-14s %6.3f s  %7.1f MB/s\n", n, s, mb / s }'; }
report "unzip -q" "$unzip_s"
report "zip -9 -q -r" "$zip_s"
