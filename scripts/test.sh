#!/usr/bin/env bash
# Builds and runs every test: a normal build, a second one under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Debian package
# installed and removed, the portable tarball unpacked and its menu entry
# added and removed, the Windows build's suites under Wine, and a short
# run of each fuzzing harness. Tests that open windows
# use an Xvfb server that this script starts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

scripts/install-deps.sh

jobs=$(nproc)

# A private X server for the dialog tests; CI has no display of its own.
# -noreset: by default the server resets whenever its last client leaves, and
# a test connecting during that reset would find no server.
# 1280x800: a small laptop's screen, which the dialog and its folder chooser
# must fit whole.
# -displayfd: the server takes the first free display number itself, under
# its lock file, so two test runs started at once never share one.
xvfb_pid=""
display_file=$(mktemp)
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 50); do
  display=$(head -n 1 "$display_file")
  [ -n "$display" ] && [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
# Without a server of their own the dialog tests skip, rather than open windows
# on whatever display the caller has.
if [ -n "$display" ] && [ -e "/tmp/.X11-unix/X$display" ]; then
  export DISPLAY=":$display"
else
  echo "No X server could be started: the dialog tests will skip." >&2
  unset DISPLAY
fi

run_suite() {
  local build_dir=$1; shift
  configure_linux_build "$build_dir" "$@"
  cmake --build "$build_dir" -j "$jobs"
  (cd "$build_dir" && ctest --output-on-failure -j "$jobs" </dev/null)
}

echo "== Tests =="
run_suite "$root/build"
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$root/build-sanitize" -DMWP_SANITIZE=ON
echo "== The Debian package: built, checked, installed, run and removed =="
scripts/test-deb.sh
echo "== The portable build: unpacked, run, its menu entry added and removed =="
scripts/test-portable.sh
echo "== Windows build, tested under Wine =="
scripts/test-windows.sh
echo "== Fuzzing smoke run: each harness for a few seconds =="
fuzz/run.sh 12
echo "All tests passed."
