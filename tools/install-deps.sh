#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, skipping those already present.
# poppler-utils (pdftotext, pdftoppm) checks exported PDFs in tests; mupdf-tools (mutool) serves the benchmarks;
# python3-distributed (Dask) runs solvane-ofd-archive and its test.
# gdb prints the stacks of a widget test that hangs; file finds the binaries CPack strips; lintian, man-db and bash-completion check the Debian package,
# its manual pages and its completion.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  clang libclang-rt-dev
  qtbase5-dev qt5-image-formats-plugins libqt5svg5-dev
  libtinyxml2-dev libminizip-dev zlib1g-dev libssl-dev libdeflate-dev libturbojpeg0-dev
  libfontconfig-dev
  asn1c libjbig2dec0-dev
  libgtest-dev libbenchmark-dev
  fonts-noto-cjk fonts-noto-core fonts-liberation2 fonts-arphic-ukai fonts-arphic-uming fonts-crosextra-carlito fonts-crosextra-caladea
  qttranslations5-l10n jq
  dbus-daemon dbus-bin at-spi2-core
  xvfb xauth xdotool xclip imagemagick libxfixes-dev
  dpkg-dev file lintian man-db bash-completion
  zip unzip gdb
  poppler-utils mupdf-tools
  python3 python3-distributed
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
else
  echo "缺少软件包: ${missing[*]}" >&2
  echo "Missing Debian packages: ${missing[*]}. Run as root or with sudo, or install them: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
