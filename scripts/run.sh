#!/usr/bin/env bash
# Opens the viewer on the bundled sample pictures (samples/). Runs after
# setup.sh. It first runs build/bin/deckovas, which records the decoder
# plug-ins for the filer's thumbnails in the user's kova.ini. The programs
# need an X display: the desktop's (also XWayland), or, when none is set and
# Xvfb is installed, a virtual one started here, on which nothing shows: a
# quick check that the viewer starts and runs.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build >/dev/null

build/bin/deckovas || echo "run: thumbnails stay off until build/bin/deckovas succeeds" >&2

viewer=(build/bin/kova "$(pwd)/samples/landscape.mag")
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "No display (DISPLAY is not set) and no Xvfb: start the viewer from a desktop session with" >&2
    echo "  build/bin/kova samples/landscape.mag" >&2
    exit 1
  fi
  # xvfb-run -a takes a free display number and stops the server when the
  # viewer ends.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    echo "No display (DISPLAY is not set): the viewer runs on the virtual display $DISPLAY"
    echo "(Xvfb), where nothing shows. It is a quick check that it starts; Ctrl+C ends it."
    echo "To see and use it, run make run from a desktop session."
    exec "$@"' run "${viewer[@]}"
fi
echo "Starting the viewer on samples/landscape.mag; the arrow buttons step through the"
echo "samples of the same type, the grid button opens the thumbnail filer."
exec "${viewer[@]}"
