#!/usr/bin/env bash
# Peak memory of PDF export: a generated document of large noise pictures (an exported PDF of
# about 280 MB by default) exported by `topdf`, which goes through the same document session
# call as the viewer's export. Prints the PDF's size, the time (wall and CPU) and the peak
# resident memory; the export should peak well below the PDF's size (under 300 MB here).
# Usage: bench/export_memory.sh BUILD_DIR [PAGES (70)] [SIDE_PIXELS (2000)]
set -euo pipefail
build=$(realpath "${1:?usage: export_memory.sh BUILD_DIR [PAGES] [SIDE_PIXELS]}")
pages=${2:-70}
side=${3:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make-large-document" "$work/large.ofd" "$pages" "$side"
/usr/bin/time -f '%e %U %S %M' -o "$work/time" "$build/bin/solvane-ofd" topdf "$work/large.ofd" -o "$work/large.pdf"
read -r wall user sys peak_kb <"$work/time"
printf 'document %d MB, %d pages; PDF %d MB\n' $(($(stat -c %s "$work/large.ofd") / 1000000)) "$pages" \
  $(($(stat -c %s "$work/large.pdf") / 1000000))
printf 'topdf: wall %.2f s, cpu %.2f s, peak %d MB\n' "$wall" "$(echo "$user $sys" | awk '{print $1+$2}')" $((peak_kb / 1024))
