#!/usr/bin/env bash
# Times whole patch runs on a full-size sample game folder (backgrounds of
# 800 x 600, an executable of the game's length) against copying the files
# that the run writes and syncing them once, and reports the peak memory of a
# run. Each run is measured beside a copy of its own, and the ratio of each
# pair is taken, so that a busy machine slows both alike.
#
#   bench/whole-run.sh [PAIRS]    (default 15; medians are reported)
#
# MWP_BENCH_CLI names another build of the command line to measure (an older
# release, say) with the same script and sample folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh
pairs=${1:-15}
build="$root/build-bench"
resolution=2560x1440

# Measured as released: optimised, without the debugging information.
configure_linux_build "$build" -DCMAKE_BUILD_TYPE=Release -DMWP_BUILD_TESTS=OFF -DMWP_BUILD_GUI=OFF
cmake --build "$build" -j "$(nproc)" --target morvessan-widescreen-cli make-sample-game >/dev/null
cli=${MWP_BENCH_CLI:-"$build/src/app/morvessan-widescreen-cli"}

# On the same file system as the runs' folders, so that the copies pay what
# the runs pay.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mwp-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/tools/make-sample-game" --full "$scratch/pristine"

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# What a run writes, copied with cp into a fresh folder, then synced once.
# A repeated run writes the game files; a first run also the backups.
copy_and_sync() {
  local game=$1 to=$2 with_backups=$3
  mkdir -p "$to/game" "$to/backup"
  local -a files
  mapfile -t files < <(echo "$game/Morvessan.exe"; echo "$game/Morvessan.CFG";
    find "$game/data" -type f \( -name 'HUD Text Window*' -o -name '*.seq16' -o -name 'Hud Background*.txt' \))
  cp "${files[@]}" "$to/game/"
  if [ "$with_backups" = yes ]; then
    mapfile -t files < <(echo "$game/Morvessan.exe"; echo "$game/Morvessan.CFG";
      find "$game/data" -type f)
    cp "${files[@]}" "$to/backup/"
  fi
  sync -f "$to"
}

first=() repeated=() first_ratio=() repeated_ratio=()
for ((i = 0; i < pairs; i++)); do
  rm -rf "$scratch/game" "$scratch/copy"
  cp -r "$scratch/pristine" "$scratch/game"
  sync -f "$scratch"
  t0=$(now); copy_and_sync "$scratch/game" "$scratch/copy" yes; t1=$(now)
  copied=$((t1 - t0))
  rm -rf "$scratch/copy"; sync -f "$scratch"
  t0=$(now); "$cli" --game-dir "$scratch/game" "$resolution" >/dev/null; t1=$(now)
  first+=($((t1 - t0)))
  first_ratio+=("$(awk -v a=$((t1 - t0)) -v b=$copied 'BEGIN { print a / b }')")

  sync -f "$scratch"
  t0=$(now); copy_and_sync "$scratch/game" "$scratch/copy" no; t1=$(now)
  copied=$((t1 - t0))
  rm -rf "$scratch/copy"; sync -f "$scratch"
  t0=$(now); "$cli" --game-dir "$scratch/game" "$resolution" >/dev/null; t1=$(now)
  repeated+=($((t1 - t0)))
  repeated_ratio+=("$(awk -v a=$((t1 - t0)) -v b=$copied 'BEGIN { print a / b }')")
done

ms() { printf '%s\n' "$@" | median | awk '{ printf "%.1f", $1 / 1e6 }'; }
ratio() { printf '%s\n' "$@" | median | awk '{ printf "%.2f", $1 }'; }
peak_kib=$(/usr/bin/time -v "$cli" --game-dir "$scratch/game" "$resolution" 2>&1 >/dev/null |
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')

echo "$pairs pairs of a run and a copy-and-sync of what it writes, medians:"
echo "first run:     $(ms "${first[@]}") ms, $(ratio "${first_ratio[@]}") x its copy-and-sync"
echo "repeated run:  $(ms "${repeated[@]}") ms, $(ratio "${repeated_ratio[@]}") x its copy-and-sync"
echo "peak memory of a run: $((peak_kib / 1024)) MiB ($peak_kib KiB)"
