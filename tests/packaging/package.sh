#!/usr/bin/env bash
# package.sh BUILD: packs the build tree BUILD with CPack into a folder of its own, checks that the
# package holds what Debian asks for and that its debug information is apart, and runs lintian:
# any error or warning fails (none is intended: see the developer guide).
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
deb=$(echo "$out"/solvane-ofd_*.deb)
ls "$out"/solvane-ofd-dbgsym_*.ddeb >/dev/null

contents=$(dpkg-deb -c "$deb")
for file in usr/share/doc/solvane-ofd/copyright usr/share/doc/solvane-ofd/changelog.gz \
            usr/share/man/man1/solvane-ofd.1.gz usr/share/man/man1/solvane-ofd-reader.1.gz \
            usr/share/bash-completion/completions/solvane-ofd \
            usr/bin/solvane-ofd usr/bin/solvane-ofd-reader; do
  grep -q " \./$file\( ->.*\)\?\$" <<<"$contents" || { echo "the package lacks /$file"; exit 1; }
done

status=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
exit $status
