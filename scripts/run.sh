#!/usr/bin/env bash
# Opens the viewer on the bundled sample pictures (samples/). Runs after
# setup.sh. It first runs build/bin/deckovas, which records the decoder
# plug-ins for the filer's thumbnails in the user's kova.ini. The programs
# need an X display: the desktop's (also XWayland), or, when none is set and
# Xvfb is installed, a virtual one started here, on which nothing shows: a
# quick check that the viewer starts, ended after a few seconds.
# KOVA_BUILD_DIR names another build tree than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KOVA_BUILD_DIR:-build}

[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null

"$build/bin/deckovas" || echo "run: thumbnails stay off until $build/bin/deckovas succeeds" >&2

viewer=("$build/bin/kova" "$(pwd)/samples/landscape.mag")
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "No display (DISPLAY is not set) and no Xvfb: start the viewer from a desktop session with" >&2
    echo "  build/bin/kova samples/landscape.mag" >&2
    exit 1
  fi
  # xvfb-run -a takes a free display number and stops the server when the
  # viewer ends. Nobody can see or close a viewer there: it runs for a few
  # seconds and is ended.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    "$@" &
    viewer=$!
    for second in 1 2 3; do
      sleep 1
      if ! kill -0 "$viewer" 2>/dev/null; then
        status=0
        wait "$viewer" || status=$?
        if [ "$status" -eq 0 ]; then
          echo "No display (DISPLAY is not set): the viewer already running took the picture."
          exit 0
        fi
        echo "run: the viewer ended at start (exit status $status)" >&2
        exit 1
      fi
    done
    kill "$viewer"
    wait "$viewer" 2>/dev/null || true
    echo "No display (DISPLAY is not set): the viewer started on the virtual display $DISPLAY"
    echo "(Xvfb), where nothing shows, and was ended after $second seconds: it starts and runs."
    echo "To see and use it, run make run from a desktop session."' run "${viewer[@]}"
fi
echo "Starting the viewer on samples/landscape.mag; the arrow buttons step through the"
echo "samples of the same type, the grid button opens the thumbnail filer."
exec "${viewer[@]}"
