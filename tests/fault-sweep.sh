#!/usr/bin/env bash
# The whole fault and mutation sweep of the command line: every function that
# the fault injector knows, every errno it gives and a kill, at every call the
# tool makes on the game folder, in each scenario (a first run, a repeated run
# at another size, an undo, a first run without Morvessan.CFG); and every
# single hand edit of Backup/ after a first run, with a few hundred random
# combinations. The test suite runs a sample of the same cases.
#
#   tests/fault-sweep.sh [BUILD_DIR]    (default: build, configured as CI does)
#
# Narrowed by comma-separated lists in MWP_SWEEP_FUNCTIONS (rename,link,...),
# MWP_SWEEP_ERRNOS (EIO,ENOSPC,...) and MWP_SWEEP_SCENARIOS (FirstRun,Undo,...);
# MWP_MUTATION_SEED picks the random edits. Every failing case is written, one a
# line, to BUILD_DIR/fault-sweep-report.txt. Hours on two cores: narrow it first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

build_dir=${1:-$root/build}
configure_linux_build "$build_dir"
cmake --build "$build_dir" -j "$(nproc)" --target fault_sweep_tests mwp_fault_injector

report="$build_dir/fault-sweep-report.txt"
: >"$report"
start=$(date +%s)
status=0
# Each scenario's sweep is a test of its own, so that ctest runs them side by side.
MWP_SWEEP=full MWP_SWEEP_REPORT="$report" \
  ctest --test-dir "$build_dir" -R '^Sweeps/' -j "$(nproc)" --timeout 86400 \
  --output-on-failure </dev/null || status=$?
echo "Whole sweep: $(seconds_since "$start") s, $(wc -l <"$report") failing cases in $report"
exit "$status"
