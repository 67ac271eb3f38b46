#!/usr/bin/env bash
# manual.sh TOOL PAGE...: the commands solvane-ofd(1) lists are those `TOOL --help` lists, the
# tool knows each of them, and man reads every page without a warning.
set -euo pipefail
tool=$1
shift

help_commands=$("$tool" --help | grep -o 'solvane-ofd [a-z]\+' | cut -d' ' -f2 | sort -u)
for page in "$@"; do
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  if [ "$(basename "$page")" = solvane-ofd.1 ]; then
    page_commands=$(awk '/^\.SH/ { listed = ($2 == "COMMANDS") } listed && /^\.B / { print $2 }' "$page" | sort -u)
  fi
done
[ -n "$help_commands" ] || { echo "--help lists no command"; exit 1; }
if [ "$help_commands" != "${page_commands:-}" ]; then
  echo "--help lists:"; echo "$help_commands"; echo "the manual page lists:"; echo "${page_commands:-}"
  exit 1
fi

for command in $help_commands; do
  status=0
  err=$("$tool" "$command" 2>&1 >/dev/null) || status=$?
  if [ "$status" -ne 64 ] || grep -q '未知命令' <<<"$err"; then
    echo "solvane-ofd $command without arguments: exit status $status, $err"
    exit 1
  fi
done
