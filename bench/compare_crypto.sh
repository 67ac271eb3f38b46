#!/usr/bin/env bash
# Runs crypto_bench, then openssl on the same work: `openssl dgst -sm3` over the same
# 100 MB file, `openssl speed -evp sm3` and `openssl speed sm2`; prints our figures as
# ratios of openssl's. Usage: bench/compare_crypto.sh [path/to/crypto_bench]
set -euo pipefail
bench="${1:-build/bench/bin/crypto_bench}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bytes="$("$bench" --write-data="$work/data.bin")"
mb="$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')"

seconds() {  # runs "$@" and prints the wall time in seconds
  local start end
  start="$(date +%s.%N)"
  "$@" >/dev/null
  end="$(date +%s.%N)"
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

# Our figures, from the CSV report: bytes per second of the file digest, verifications per second.
"$bench" --benchmark_format=csv >"$work/ours.csv" 2>/dev/null
ours() { awk -F, -v name="$1" -v column="$2" 'index($1, name) { print $column }' "$work/ours.csv"; }
our_sm3="$(ours BM_Sm3File 6 | awk '{ print $1 / 1048576 }')"
our_sm2="$(ours BM_Sm2Verify 7)"

cat "$work/data.bin" >/dev/null  # both sides read the file from the page cache
dgst_s="$(seconds openssl dgst -sm3 "$work/data.bin")"
dgst_sm3="$(awk -v mb="$mb" -v s="$dgst_s" 'BEGIN { print mb / s }')"
# openssl speed reports thousands of bytes per second; the last column is the largest block.
speed_sm3="$(openssl speed -seconds 3 -evp sm3 2>/dev/null | awk '$1 == "sm3" { sub(/k$/, "", $NF); print $NF * 1000 / 1048576 }')"
speed_sm2="$(openssl speed -seconds 3 sm2 2>/dev/null | awk '/SM2/ { print $NF }')"

printf 'data: %.1f MB\n' "$mb"
row() { awk -v n="$1" -v v="$2" -v u="$3" 'BEGIN { printf "%-34s %10.1f %s\n", n, v, u }'; }
ratio() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-34s %10.2f\n", n, a / b }'; }
row "SM3 file, crypto_bench" "$our_sm3" "MB/s"
row "SM3 file, openssl dgst -sm3" "$dgst_sm3" "MB/s"
row "SM3 16 KiB blocks, openssl speed" "$speed_sm3" "MB/s"
row "SM2 verify with ID, crypto_bench" "$our_sm2" "per s"
row "SM2 verify, openssl speed sm2" "$speed_sm2" "per s"
ratio "SM3 ours / openssl dgst" "$our_sm3" "$dgst_sm3"
ratio "SM3 ours / openssl speed" "$our_sm3" "$speed_sm3"
ratio "SM2 verify ours / openssl speed" "$our_sm2" "$speed_sm2"
