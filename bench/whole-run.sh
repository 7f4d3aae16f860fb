#!/usr/bin/env bash
# Times whole patch runs on a full-size sample game folder (backgrounds of
# 800 x 600, an executable of the game's length) against the least they can
# cost: the files that the run wrote copied by the kernel into a fresh folder
# of the same file system, and one wait for the disk. A first run at FIRST,
# then a repeated run at REPEATED, another size, so that it rewrites the
# files; medians of the pairs' ratios, and the peak memory of a run.
#
#   bench/whole-run.sh [PAIRS [FIRST [REPEATED]]]   (15, 2560x1440, 1920x1080)
#
# The command line runs as a child process, its start-up counted; the copy
# is made inside bench/WholeRunBench.cpp, without a process a file.
# MWP_BENCH_CLI names another build of the command line to measure (an older
# release, say) with the same script and sample folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh
build="$root/build-bench"

# Measured as released: optimised, without the debugging information.
configure_linux_build "$build" -DCMAKE_BUILD_TYPE=Release -DMWP_BUILD_TESTS=OFF -DMWP_BUILD_GUI=OFF \
  -DMWP_BUILD_BENCH=ON
cmake --build "$build" -j 2 --target morvessan-widescreen-cli make-sample-game whole_run_bench \
  >/dev/null
cli=${MWP_BENCH_CLI:-"$build/src/app/morvessan-widescreen-cli"}

# On the same file system as the runs' folders, so that the copies pay what
# the runs pay.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mwp-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/tools/make-sample-game" --full "$scratch/pristine" >/dev/null
"$build/bench/whole_run_bench" "$cli" "$scratch/pristine" "$scratch" "${1:-15}" "${2:-2560x1440}" \
  "${3:-1920x1080}"
