#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds.
#
#   fuzz/run.sh [SECONDS_PER_HARNESS [HARNESS...]]    (default 600, all five)
#
# Each harness starts from its seed corpus in fuzz/seeds/<harness>/ (made by
# fuzz/make-seeds.py) and from the inputs kept under fuzz/regressions/<harness>/,
# which once crashed it and are replayed on every run; what it finds grows a
# corpus of its own in build-fuzz/corpus/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh
seconds=${1:-600}
shift || true
build="$root/build-fuzz"
work="$build/corpus"

CXX=clang++ configure_linux_build "$build" -DMWP_SANITIZE=ON -DMWP_BUILD_FUZZ=ON \
  -DMWP_BUILD_TESTS=OFF -DMWP_BUILD_GUI=OFF
harnesses=(fuzz_frame16 fuzz_widen_hud fuzz_widen_background fuzz_ini_editor fuzz_library_folders
  fuzz_patch_run)
[ $# -gt 0 ] && harnesses=("$@")
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]}"

# The patch-run harness writes a game folder for every input: in memory where
# the system offers it.
if [ -d /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every input runs in well under a second; the generous time limit keeps a
# busy machine from passing for a hang.
for harness in "${harnesses[@]}"; do
  mkdir -p "$work/$harness" "$root/fuzz/regressions/$harness" "$build/artifacts"
  echo "== $harness: $seconds s =="
  status=0
  "$build/fuzz/$harness" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$harness-" \
    "$work/$harness" "$root/fuzz/seeds/$harness" "$root/fuzz/regressions/$harness" \
    >"$build/$harness.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)|runtime error' \
    "$build/$harness.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$build/$harness.log" >&2
    echo "$harness found a crash; see $build/artifacts" >&2
    exit 1
  fi
done
