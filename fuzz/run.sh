#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds.
#
#   fuzz/run.sh [SECONDS_PER_HARNESS [HARNESS...]]    (default 600, all four)
#
# The seed corpora are made from a sample game folder; inputs found to crash
# once are kept under fuzz/regressions/<harness>/ and replayed on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
shift || true
build="$root/build-fuzz"
work="$build/corpus"

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMWP_SANITIZE=ON \
  -DMWP_BUILD_FUZZ=ON -DMWP_BUILD_TESTS=OFF -DMWP_BUILD_GUI=OFF >/dev/null
harnesses=(fuzz_frame16 fuzz_widen_hud fuzz_widen_background fuzz_ini_editor)
[ $# -gt 0 ] && harnesses=("$@")
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]}" make-sample-game

# Seeds: the sample game's images and configuration. The widening harnesses
# take their target size from the first bytes of an input.
sample="$build/sample-game"
rm -rf "$sample" "$work/seeds"
"$build/tools/make-sample-game" "$sample"
mkdir -p "$work/seeds"/{fuzz_frame16,fuzz_widen_hud,fuzz_widen_background,fuzz_ini_editor}
n=0
while IFS= read -r -d '' image; do
  n=$((n + 1))
  cp "$image" "$work/seeds/fuzz_frame16/$n.frm16"
  { printf '\x58\x02'; cat "$image"; } >"$work/seeds/fuzz_widen_hud/$n.bin"
done < <(find "$sample" -name '*.frm16' -print0)
while IFS= read -r -d '' background; do
  n=$((n + 1))
  { printf '\xe0\x01\x00\x03'; cat "$background"; } >"$work/seeds/fuzz_widen_background/$n.bin"
done < <(find "$sample" -name '*.seq16' -print0)
cp "$sample/Morvessan.CFG" "$work/seeds/fuzz_ini_editor/"
printf 'a=b\n[options ]\n screen width = 1\r\n' >"$work/seeds/fuzz_ini_editor/mixed.ini"
printf '\xef\xbb\xbf[Options]\rScreen Width\r' >"$work/seeds/fuzz_ini_editor/utf8-bom-cr.ini"
printf '\xff\xfe[\0O\0p\0t\0i\0o\0n\0s\0]\0\n\0' >"$work/seeds/fuzz_ini_editor/utf16.ini"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for harness in "${harnesses[@]}"; do
  mkdir -p "$work/$harness" "$root/fuzz/regressions/$harness" "$build/artifacts"
  echo "== $harness: $seconds s =="
  status=0
  "$build/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$harness-" \
    "$work/$harness" "$work/seeds/$harness" "$root/fuzz/regressions/$harness" \
    >"$build/$harness.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)|runtime error' \
    "$build/$harness.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$build/$harness.log" >&2
    echo "$harness found a crash; see $build/artifacts" >&2
    exit 1
  fi
done
