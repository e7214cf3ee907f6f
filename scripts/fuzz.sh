#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each one for
# SECONDS, one after another, on a fresh corpus seeded with the files the
# targets write themselves (through the system's encoders), the bundled
# samples and the corpus of real pictures beside the checkout when present.
# The inputs kept in fuzz/regressions/<target>/ are run first (the unit
# tests run them too). Any crash, leak, timeout or sanitizer report fails
# the script; the input that caused it is left in build-fuzz/artifacts/
# <target>/, to be kept in fuzz/regressions/<target>/ with the fix.
#
#   scripts/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
build=build-fuzz
corpus_dir=${KOVA_CORPUS_DIR:-../shared/corpus}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOVA_FUZZ=ON -DKOVA_TESTS=OFF -DKOVA_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target kova_fuzz

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Files whose extension (any case) is one of the given ones, from folder $1.
pictures() {
  local folder=$1 ext f
  shift
  [ -d "$folder" ] || return 0
  for f in "$folder"/*; do
    [ -f "$f" ] || continue
    ext=${f##*.}
    for want in "$@"; do
      if [ "${ext,,}" = "$want" ]; then echo "$f"; fi
    done
  done
}

# Removes the scratch folders (kova-fuzz-PID) of targets that are no longer
# running: a run that crashed or timed out, and forked children, leave theirs.
remove_stale_scratch() {
  local folder pid
  for folder in /dev/shm/kova-fuzz-* /tmp/kova-fuzz-*; do
    [ -d "$folder" ] && [ -O "$folder" ] || continue
    pid=${folder##*-}
    [[ $pid =~ ^[0-9]+$ ]] || continue
    kill -0 "$pid" 2>/dev/null || rm -rf -- "$folder"
  done
}

# Runs one target ($1) with the rest of the arguments; its log goes to $log.
run_target() {
  local bin=$1 rc
  shift
  rc=0
  "$bin" "$@" >"$log" 2>&1 || rc=$?
  remove_stale_scratch
  return "$rc"
}

failed=()
summary=()
for target in mag_load mag_units pi_load mki_load bmp_load header_read plugin_decode archive_open \
    ini_read hand_over; do
  bin=$build/fuzz/${target}_fuzz
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target/
  log=$build/logs/$target.log
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts" "$build/logs" "$build/seeds"

  # Seeds: what the target writes itself (the header reader and the plug-in
  # entry take the loaders' seeds), then samples and real pictures of its
  # formats.
  case $target in
    mag_load) exts=(mag) ;;
    mag_units) exts=(units) ;;  # frames it writes itself, not pictures
    pi_load) exts=(pi) ;;
    mki_load) exts=(mki) ;;
    bmp_load) exts=(bmp) ;;
    header_read) exts=(mag pi) ;;
    plugin_decode) exts=(mag pi mki bmp) ;;
    archive_open) exts=(lzh lha zip) ;;
    ini_read) exts=(ini) ;;
    hand_over) exts=(request) ;;  # what a peer sends, written by the target
  esac
  if [ "$target" != header_read ] && [ "$target" != plugin_decode ]; then
    rm -rf "$build/seeds/$target"
    mkdir -p "$build/seeds/$target"
    KOVA_FUZZ_SEEDS=$build/seeds/$target "$bin" >/dev/null
  fi
  # The archive target also gets the samples packed by jlha (compressed LZH).
  if [ "$target" = archive_open ] && command -v jlha >/dev/null; then
    (cd samples && jlha c1 "../$build/seeds/$target/samples.lzh" *.mag *.pi >/dev/null)
  fi
  for source in "$build"/seeds/* samples "$corpus_dir"; do
    while IFS= read -r f; do cp "$f" "$corpus/"; done < <(pictures "$source" "${exts[@]}")
  done
  echo "== $target: $(ls "$corpus" | wc -l) seeds, $seconds s"

  ok=1
  mapfile -t regressions < <(find "fuzz/regressions/$target" -type f 2>/dev/null | sort)
  if ((${#regressions[@]})); then
    if ! run_target "$bin" -timeout=10 -rss_limit_mb=2048 "${regressions[@]}"; then
      echo "   a regression input fails again:"
      ok=0
    fi
  fi
  if ((ok)) && ! run_target "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"; then
    ok=0
  fi
  # Sanitizer reports that did not end the run count as findings too.
  if grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY:' "$log"; then ok=0; fi

  if ((ok)); then
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    speed=$(grep -E '^stat::average_exec_per_sec' "$log" | awk '{print $2}')
    echo "   $done_line"
    summary+=("$(printf '%-12s %10s runs %7s exec/s  %s' "$target" "$runs" "$speed" \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$done_line")")")
  else
    failed+=("$target")
    echo "   FAILED (log: $log, inputs: $artifacts)"
    grep -E '^==[0-9]+==ERROR|runtime error:|^SUMMARY:|Test unit written|^artifact_prefix' "$log" | head -n 20
    summary+=("$(printf '%-12s FAILED' "$target")")
  fi
done

echo "== fuzzing summary ($seconds s per target)"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
