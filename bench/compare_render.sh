#!/usr/bin/env bash
# Rendering speed side by side, one document at a time: our `render` of every page against
# `mutool draw` of the same pages of the PDF we export, at the same resolution, in
# wall time and CPU time (user + system, every core counted) of one command each, process
# start and document opening included for both, each the median of RUNS runs (3 unless set)
# to the millisecond. PNG against mutool's PNG; JPEG against
# `pdftoppm -jpeg` and mutool's uncompressed PNM, as this mutool writes no JPEG.
# Then `topdf` against `mutool convert` of that PDF, per page. Each ratio is theirs / ours:
# above 1 we are faster. Prints the ratios per file and their medians.
# Usage: [RUNS=N] bench/compare_render.sh build/release/bin/solvane-ofd [DPI] [CORPUS_DIR]
set -euo pipefail
tool=$(realpath "${1:?usage: compare_render.sh SOLVANE_OFD [DPI] [CORPUS_DIR]}")
dpi=${2:-150}
corpus=${3:-$(dirname "$0")/../../shared/corpus/ofd}
for needed in pdftoppm mutool pdfinfo /usr/bin/time; do
  command -v "$needed" >/dev/null || { echo "missing $needed (tools/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command quietly RUNS times (3 unless set); prints the median of its wall seconds
# and of its CPU seconds, to the millisecond.
timed() {
  local TIMEFORMAT='%3R %3U %3S'
  : >"$work/time"
  for _ in $(seq "${RUNS:-3}"); do
    { time "$@" >/dev/null 2>&1; } 2>>"$work/time" || true
  done
  paste -d' ' <(awk '{print $1}' "$work/time" | median) <(awk '{print $2 + $3}' "$work/time" | median)
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-28s %5s | %-23s | %-23s | %-23s | %-17s\n' "" "" "PNG wall  cpu   (mu/our)" "JPEG wall cpu  (mu/our)" \
  "JPEG wall cpu (pop/our)" "topdf s/page (mu/our)"
printf '%-28s %5s | %-23s | %-23s | %-23s | %-17s\n' document pages "ours mutool ratios" "ours mutool-pnm ratios" \
  "ours poppler ratios" "ours mutool ratio"
for file in "$corpus"/*.ofd; do
  name=$(basename "$file" .ofd)
  pdf="$work/$name.pdf"
  read -r pdf_wall _ < <(timed "$tool" topdf "$file" -o "$pdf")
  [ -s "$pdf" ] || continue
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  rm -rf "$work/out" && mkdir -p "$work/out"
  read -r png_wall png_cpu < <(timed "$tool" render "$file" -o "$work/out" --dpi "$dpi")
  read -r mu_wall mu_cpu < <(timed mutool draw -r "$dpi" -o "$work/out/mu-%d.png" "$pdf")
  read -r jpg_wall jpg_cpu < <(timed "$tool" render "$file" -o "$work/out" --dpi "$dpi" --format jpg)
  read -r pnm_wall pnm_cpu < <(timed mutool draw -r "$dpi" -o "$work/out/mu-%d.pnm" "$pdf")
  read -r pop_wall pop_cpu < <(timed pdftoppm -r "$dpi" -jpeg "$pdf" "$work/out/pop")
  read -r conv_wall _ < <(timed mutool convert -o "$work/out/convert.pdf" "$pdf")
  ours_page=$(ratio "$pdf_wall" "$pages")
  mu_page=$(ratio "$conv_wall" "$pages")
  r=("$(ratio "$mu_wall" "$png_wall")" "$(ratio "$mu_cpu" "$png_cpu")" "$(ratio "$pnm_wall" "$jpg_wall")"
     "$(ratio "$pnm_cpu" "$jpg_cpu")" "$(ratio "$pop_wall" "$jpg_wall")" "$(ratio "$pop_cpu" "$jpg_cpu")"
     "$(ratio "$mu_page" "$ours_page")")
  printf '%s\n' "${r[@]}" | paste -sd' ' >>"$work/ratios"
  printf '%-28s %5d | %5.2f %5.2f %4s %4s | %5.2f %5.2f %4s %4s | %5.2f %5.2f %4s %4s | %6.3f %6.3f %4s\n' \
    "${name:0:28}" "$pages" "$png_wall" "$mu_wall" "${r[0]}" "${r[1]}" "$jpg_wall" "$pnm_wall" "${r[2]}" "${r[3]}" \
    "$jpg_wall" "$pop_wall" "${r[4]}" "${r[5]}" "$ours_page" "$mu_page" "${r[6]}"
done
medians=()
for column in 1 2 3 4 5 6 7; do
  medians+=("$(awk -v c=$column '{print $c}' "$work/ratios" | median)")
done
printf 'median ratios (theirs/ours, wall then cpu): PNG vs mutool %s %s; JPEG vs mutool PNM %s %s; JPEG vs poppler %s %s; topdf vs mutool convert %s\n' \
  "${medians[@]}"
