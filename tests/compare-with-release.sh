#!/usr/bin/env bash
# Compares what this checkout's command line writes with what an earlier
# commit's writes (the last release, by default), byte for byte: on a small
# and a full-size sample game folder, for a first run at each of several
# sizes, a run repeated at another size, and an undo. The game folder and its
# Backup/ must be the same after every step; only the log, which is not in
# the game folder, may differ. (The Windows command line is compared with
# this machine's on the same folders by scripts/test-windows.sh, so the two
# comparisons together cover both systems.)
#
#   tests/compare-with-release.sh [COMMIT]     (default: the last release)
#
# The earlier commit is built from a worktree in build-release/; its build is
# kept there for the next comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh
release=${1:-23713cf}
jobs=$(nproc)

configure_linux_build "$root/build"
cmake --build "$root/build" -j "$jobs" --target morvessan-widescreen-cli make-sample-game >/dev/null
new_cli="$root/build/src/app/morvessan-widescreen-cli"
sample="$root/build/tools/make-sample-game"

old_source="$root/build-release/source"
old_build="$root/build-release/build"
if [ "$(git -C "$old_source" rev-parse HEAD 2>/dev/null)" != "$(git rev-parse "$release^{commit}")" ]; then
  rm -rf "$old_source"
  git worktree prune
  git worktree add --detach -f "$old_source" "$release" >/dev/null 2>&1
fi
cmake -S "$old_source" -B "$old_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMWP_BUILD_GUI=OFF \
  -DMWP_BUILD_TESTS=OFF >/dev/null
cmake --build "$old_build" -j "$jobs" --target morvessan-widescreen-cli >/dev/null
old_cli="$old_build/src/app/morvessan-widescreen-cli"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mwp-compare.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Each command line keeps its log in a home of its own.
export XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$scratch/data"

# Runs `cli` with the arguments on `game` and prints its exit status, which
# must be 0 for both.
step() {
  local cli=$1 game=$2
  shift 2
  local status=0
  "$cli" --game-dir "$game" "$@" >/dev/null 2>&1 </dev/null || status=$?
  echo "$status"
}

compared=0
for kind in small full; do
  flag=()
  [ "$kind" = full ] && flag=(--full)
  "$sample" "${flag[@]}" "$scratch/pristine-$kind" >/dev/null
  for size in 800x600 1280x720 1920x1080 2560x1440 3840x2160; do
    case $size in 1920x1080) again=1366x768 ;; *) again=1920x1080 ;; esac
    rm -rf "$scratch/old" "$scratch/new"
    cp -a "$scratch/pristine-$kind" "$scratch/old"
    cp -a "$scratch/pristine-$kind" "$scratch/new"
    for args in "$size" "$again" "--restore"; do
      old_status=$(step "$old_cli" "$scratch/old" $args)
      new_status=$(step "$new_cli" "$scratch/new" $args)
      if [ "$new_status" != 0 ]; then
        echo "$kind $size, then $args: exit status $new_status" >&2
        exit 1
      fi
      if [ "$old_status" != "$new_status" ]; then
        echo "$kind $size, then $args: exit status $new_status, the release's $old_status" >&2
        exit 1
      fi
      if ! diff -r "$scratch/old" "$scratch/new" >/dev/null; then
        echo "$kind $size, then $args: the folders differ:" >&2
        diff -rq "$scratch/old" "$scratch/new" >&2 || true
        exit 1
      fi
      compared=$((compared + 1))
    done
    if ! diff -r "$scratch/pristine-$kind" "$scratch/new" -x Backup >/dev/null; then
      echo "$kind $size: the undo did not give back the game's own files" >&2
      exit 1
    fi
  done
done
echo "Same bytes as $release in all $compared steps"
