#!/usr/bin/env bash
# Batch verification: the corpus's .ofd files repeated to COUNT files (links in a temporary
# folder), verified with `verify DIR --json --jobs 1` and `--jobs 2`; files per second and the
# speed-up. Usage: bench/compare_batch_verify.sh [path/to/solvane-ofd] [corpus/ofd] [COUNT]
set -euo pipefail
tool="${1:-build/bench/bin/solvane-ofd}"
corpus="${2:-../shared/corpus/ofd}"
count="${3:-1000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mapfile -t files < <(find "$corpus" -maxdepth 1 -type f -iname '*.ofd' | sort)
[ "${#files[@]}" -gt 0 ] || { echo "no .ofd files in $corpus" >&2; exit 1; }
mkdir -p "$work/batch" "$work/trust"
for ((i = 0; i < count; i++)); do
  ln -s "$(realpath "${files[i % ${#files[@]}]}")" "$work/batch/$(printf '%05d' "$i").ofd"
done

run() {
  local jobs="$1" start end
  start="$(date +%s.%N)"
  "$tool" verify "$work/batch" --json --jobs "$jobs" --trust "$work/trust" > "$work/out-$jobs.jsonl" || true
  end="$(date +%s.%N)"
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

one="$(run 1)"
two="$(run 2)"
lines="$(wc -l < "$work/out-2.jsonl")"
cmp -s "$work/out-1.jsonl" "$work/out-2.jsonl" || { echo "the two runs disagree" >&2; exit 1; }
awk -v n="$count" -v l="$lines" -v a="$one" -v b="$two" 'BEGIN {
  printf "files                %8d (%d result lines)\n", n, l
  printf "--jobs 1             %8.2f s  %8.1f files/s\n", a, n / a
  printf "--jobs 2             %8.2f s  %8.1f files/s\n", b, n / b
  printf "speed-up             %8.2f\n", a / b
}'
