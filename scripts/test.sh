#!/usr/bin/env bash
# Every test of the project, on a machine prepared by setup.sh: the unit
# tests of the normal build, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, a Release build, and each fuzz target for a
# while.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Both builds treat warnings as errors: `make test` has setup.sh build build/
# with KOVA_WERROR=ON.
echo "== unit tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVA_SANITIZE=ON \
  -DKOVA_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
# Qt keeps fontconfig and D-Bus memory to the process's end: suppressed by library.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# GCC's optimiser warns (-Wrestrict, -Wstringop-*) where the other builds do
# not: the Release build, tests included, must compile clean too.
echo "== Release build, warnings as errors"
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_WERROR=ON >/dev/null
cmake --build build-rel -j"$jobs"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  scripts/fuzz.sh "${KOVA_FUZZ_SECONDS:-60}"
fi
