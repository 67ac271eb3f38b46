#!/usr/bin/env bash
# Times verification of a signed 50 MB package against `openssl dgst -sm3` over the same
# files. Usage: bench/compare_verify.sh [path/to/sign_bench]
set -euo pipefail
bench="${1:-build/bench/bin/sign_bench}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bench" --write-data="$work"
ours_ms="$("$bench" --benchmark_filter=BM_VerifySignedPackage 2>/dev/null \
  | awk '/BM_VerifySignedPackage/ { print $2; exit }')"

start="$(date +%s.%N)"
find "$work/package" -type f -print0 | xargs -0 openssl dgst -sm3 > /dev/null
end="$(date +%s.%N)"
openssl_ms="$(awk -v s="$start" -v e="$end" 'BEGIN { print (e - s) * 1000 }')"

awk -v o="$ours_ms" -v r="$openssl_ms" 'BEGIN {
  printf "verify (ours)        %8.1f ms\n", o
  printf "openssl dgst -sm3    %8.1f ms\n", r
  printf "ratio ours/openssl   %8.2f\n", o / r
}'
