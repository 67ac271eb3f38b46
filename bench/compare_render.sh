#!/usr/bin/env bash
# Rendering speed side by side: for every page of the corpus documents, our render of the
# page against pdftoppm (poppler) and mutool draw (MuPDF) rendering the same page of the
# PDF we export, all at the same resolution. Each figure is the wall time of one command
# (process start and document opening included, for all three alike). Prints the time of
# each and the ratios pdftoppm/ours and mutool/ours per page and overall.
# Usage: bench/compare_render.sh build/release/bin/solvane-ofd [DPI] [CORPUS_DIR]
set -euo pipefail
tool=$(realpath "${1:?usage: compare_render.sh SOLVANE_OFD [DPI] [CORPUS_DIR]}")
dpi=${2:-150}
corpus=${3:-$(dirname "$0")/../../shared/corpus/ofd}
for needed in pdftoppm mutool pdfinfo; do
  command -v "$needed" >/dev/null || { echo "missing $needed (tools/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
printf '%-32s %4s %9s %9s %9s %7s %7s\n' document page ours_s poppler_s mupdf_s pop/our mu/our
total_ours=0 total_poppler=0 total_mupdf=0
for file in "$corpus"/*.ofd; do
  name=$(basename "$file" .ofd)
  "$tool" topdf "$file" -o "$work/$name.pdf" || continue
  pages=$(pdfinfo "$work/$name.pdf" | awk '/^Pages:/ {print $2}')
  for ((page = 1; page <= pages; ++page)); do
    t0=$(now); "$tool" render "$file" -o "$work/ours" --dpi "$dpi" --pages "$page" >/dev/null
    t1=$(now); pdftoppm -r "$dpi" -f "$page" -l "$page" -png "$work/$name.pdf" "$work/poppler"
    t2=$(now); mutool draw -r "$dpi" -o "$work/mupdf-%d.png" "$work/$name.pdf" "$page" 2>/dev/null
    t3=$(now)
    read -r ours poppler mupdf < <(echo "$t0 $t1 $t2 $t3" | awk '{printf "%.4f %.4f %.4f\n", $2-$1, $3-$2, $4-$3}')
    total_ours=$(echo "$total_ours $ours" | awk '{print $1+$2}')
    total_poppler=$(echo "$total_poppler $poppler" | awk '{print $1+$2}')
    total_mupdf=$(echo "$total_mupdf $mupdf" | awk '{print $1+$2}')
    echo "$name $page $ours $poppler $mupdf" | awk '{printf "%-32s %4d %9.3f %9.3f %9.3f %7.2f %7.2f\n", $1, $2, $3, $4, $5, $4/$3, $5/$3}'
  done
done
echo "overall $total_ours $total_poppler $total_mupdf" |
  awk '{printf "%-37s %9.3f %9.3f %9.3f %7.2f %7.2f\n", $1, $2, $3, $4, $3/$2, $4/$2}'
