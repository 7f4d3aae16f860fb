#!/usr/bin/env bash
# Times whole patch runs on a full-size sample game folder (backgrounds of
# 800 x 600, an executable of the game's length) against copying the same
# files with cp, and reports the peak memory of a run.
#
#   bench/whole-run.sh [REPEATS]    (default 9; medians are reported)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
repeats=${1:-9}
build="$root/build-bench"
resolution=2560x1440

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMWP_BUILD_TESTS=OFF \
  -DMWP_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvessan-widescreen-cli make-sample-game >/dev/null
cli="$build/src/app/morvessan-widescreen-cli"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/tools/make-sample-game" --full "$scratch/pristine"

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# What a repeated run reads (the backups) and writes (their game files, the
# layout texts and the configuration), copied with cp into a fresh folder.
copy_same_files() {
  local from=$1 to=$2
  mkdir -p "$to"
  cp "$from/Backup/Morvessan.exe" "$from/Backup/"*.seq16 "$from/Backup/HUD Text Window"* \
    "$from/Backup/"*.txt "$from/Morvessan.CFG" "$to/"
}

first=() repeated=() copied=()
for ((i = 0; i < repeats; i++)); do
  rm -rf "$scratch/game" "$scratch/copy"
  cp -r "$scratch/pristine" "$scratch/game"
  sync
  t0=$(now); "$cli" --game-dir "$scratch/game" "$resolution" >/dev/null; t1=$(now)
  first+=($((t1 - t0)))
  t0=$(now); "$cli" --game-dir "$scratch/game" "$resolution" >/dev/null; t1=$(now)
  repeated+=($((t1 - t0)))
  t0=$(now); copy_same_files "$scratch/game" "$scratch/copy"; t1=$(now)
  copied+=($((t1 - t0)))
done

first_ms=$(printf '%s\n' "${first[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
repeated_ms=$(printf '%s\n' "${repeated[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
copied_ms=$(printf '%s\n' "${copied[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
peak_kib=$(/usr/bin/time -v "$cli" --game-dir "$scratch/game" "$resolution" 2>&1 >/dev/null |
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
bytes=$(du -cb "$scratch/game/Backup/Morvessan.exe" "$scratch/game/Backup/"*.seq16 \
  "$scratch/game/Backup/HUD Text Window"* | tail -1 | cut -f1)

echo "files read by a repeated run: $bytes bytes; $repeats repeats, medians:"
echo "first run:     $first_ms ms ($(awk -v a="$first_ms" -v b="$copied_ms" 'BEGIN { printf "%.2f", a / b }') x the copy)"
echo "repeated run:  $repeated_ms ms ($(awk -v a="$repeated_ms" -v b="$copied_ms" 'BEGIN { printf "%.2f", a / b }') x the copy)"
echo "cp of the same files: $copied_ms ms"
echo "peak memory of a run: $((peak_kib / 1024)) MiB ($peak_kib KiB)"
