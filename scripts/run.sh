#!/usr/bin/env bash
# Converts every bundled sample picture to PNG with kovaconv (into
# build/samples-png/) and says where the results are. Runs after setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kovaconv >/dev/null

out=build/samples-png
mkdir -p "$out"
inputs=(samples/*.mag samples/*.pi samples/*.bmp)
build/bin/kovaconv -o "$out" -t png "${inputs[@]}"
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  echo "$out/${name%.*}.png"
done
echo "PNG copies of the samples are in $(pwd)/$out/"
