#!/usr/bin/env bash
# Prepares a fresh Debian machine for Kova and builds it: installs every
# package the build, the tests and the programs need (skipped when they are
# all present), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git   # the build
  gettext                                             # the message catalogues (msgfmt, xgettext)
  qt6-base-dev libxcb1-dev libpng-dev libdeflate-dev  # the desktop layer (X11 for frames), PNG for the converter
  libarchive-dev liblhasa-dev                         # ZIP and LZH archives read as folders
  libgtest-dev libgmock-dev libbenchmark-dev          # tests and benchmarks
  jlha-utils                                          # the tests' LZH archives
  clang libclang-rt-14-dev                            # fuzzing with libFuzzer
  fonts-ipafont-gothic fonts-ipafont-mincho           # Japanese text: the cells, Mincho
  fonts-noto-cjk                                      # Japanese text: the gothic glyphs
  qt6-translations-l10n                               # Qt's dialogs in Japanese
  xvfb xauth                                          # a virtual display: run.sh, screenshots
  openbox xdotool                                     # tests under a window manager
  libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin          # the GdkPixbuf loader and its cache tool
  shared-mime-info desktop-file-utils                 # tests of the MIME types and menu entries
  librsvg2-bin                                        # the icons rendered from their drawings
  dpkg-dev fakeroot file lintian                      # the Debian package (make deb) and its checks
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# KOVA_WERROR=ON (as `make test` sets it) makes warnings errors; unset, the
# build keeps the setting it has.
options=()
if [ -n "${KOVA_WERROR:-}" ]; then options=(-DKOVA_WERROR="$KOVA_WERROR"); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)"
