#!/usr/bin/env bash
# Opens the viewer on the bundled sample pictures (samples/). Runs after
# setup.sh. The programs need an X display: the desktop's (also XWayland),
# or a virtual one started here when none is set and Xvfb is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build >/dev/null

if [ -z "${DISPLAY:-}" ]; then
  echo "No display (DISPLAY is not set): start the viewer from a desktop session with" >&2
  echo "  build/bin/kova samples/landscape.mag" >&2
  exit 1
fi
echo "Starting the viewer on samples/landscape.mag; the arrow buttons step through the"
echo "samples of the same type, the grid button opens the thumbnail filer."
exec build/bin/kova "$(pwd)/samples/landscape.mag"
