#!/usr/bin/env bash
# Prepares a fresh Debian machine for Kova and builds it: installs every
# package the build, the tests and the programs need (skipped when they are
# all present), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git   # the build
  qt6-base-dev libxcb1-dev libpng-dev                 # the desktop layer (X11 for frames), PNG for the converter
  libgtest-dev libgmock-dev libbenchmark-dev          # tests and benchmarks
  clang libclang-rt-14-dev                            # fuzzing with libFuzzer
  fonts-ipafont-gothic fonts-ipafont-mincho           # Japanese text
  xvfb xauth openbox xdotool                          # screenshots, tests under a window manager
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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# The filer's thumbnails: record where the decoder plug-ins are (DecKovaPath).
build/bin/deckovas || echo "setup: thumbnails stay off until build/bin/deckovas succeeds" >&2
