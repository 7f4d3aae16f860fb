#!/usr/bin/env bash
# Builds the Windows programs and their test suites (scripts/build-windows.sh
# --tests) and runs the suites under Wine, then compares the Windows command
# line with this machine's on sample game folders and closes the Windows
# dialog as a window manager does; last, it checks the players' zip against
# its SHA256SUMS.txt and unpacks it over a sample game folder, under Wine's
# rules for names. scripts/test.sh calls it
# after the Linux suites, with its X server in DISPLAY, on which Wine draws the
# dialog and whose sizes Wine's DirectDraw reports.
#
# One Wine prefix serves the whole run: it is made in build-windows/ (about
# 700 MB), and removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

require_display scripts/test-windows.sh
jobs=$(nproc)

start=$(date +%s)
scripts/build-windows.sh --tests
echo "Windows build: $(seconds_since "$start") s"

build="$root/build-windows"
wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# No menu entries or desktop files for the test programs, and no offer to
# install Mono or Gecko, which nothing here needs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
# Wine turns the command line's bytes and Unix file names into UTF-16 by the
# locale's character set.
export LC_ALL=C.UTF-8

stop_wine() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT
stop_wine

# The server stays up for the whole run, and with it the services that the
# prefix's start launches. Started here, with their output going nowhere, they
# hold no test's output open: a test ends when its program does.
start=$(date +%s)
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || { echo "Could not start wineserver" >&2; exit 1; }
"$wine" wineboot -i </dev/null >/dev/null 2>&1 ||
  { echo "Could not make the Wine prefix $WINEPREFIX" >&2; exit 1; }
# A second drive letter for C:'s folder, as `subst Y: C:\` makes one on
# Windows (Wine's subst reaches no files): every spelling of a game folder
# must lead to the same copy in the VirtualStore. On C:'s own folder, so that
# Wine still names that folder's files by C:.
ln -sfn ../drive_c "$WINEPREFIX/dosdevices/y:"
echo "Wine prefix: $(seconds_since "$start") s"

echo "== Windows test suites under Wine =="
start=$(date +%s)
(cd "$build" && ctest --output-on-failure -j "$jobs" </dev/null)
echo "Windows suites: $(seconds_since "$start") s"

echo "== The Windows programs from this machine's side =="
# The command line against this machine's, byte for byte, and the dialog
# closed by the close box as a window manager closes it.
start=$(date +%s)
configure_linux_build "$root/build"
cmake --build "$root/build" -j "$jobs" --target windows_from_linux_tests >/dev/null
MWP_WINDOWS_CLI="$build/src/app/morvessan-widescreen-cli.exe" \
  MWP_WINDOWS_PROGRAM="$build/src/app/morvessan-widescreen-patch.exe" MWP_WINE="$wine" \
  "$root/build/tests/windows/from_linux/windows_from_linux_tests" </dev/null
echo "Windows programs from this side: $(seconds_since "$start") s"

echo "== The players' zip =="
# The digest published beside the zip is the zip's.
(cd "$build/dist" && sha256sum --quiet -c SHA256SUMS.txt) ||
  { echo "SHA256SUMS.txt does not match the zip" >&2; exit 1; }
# Unpacked over a game folder as a player does, with Windows' rules for names
# (a name stands for every spelling of it in any case): no game file may
# change, not even the game's own Readme.txt.
check="$build/zip-check"
rm -rf "$check"
"$root/build/tools/make-sample-game" "$check/game" >/dev/null
printf 'The game'"'"'s own readme\r\n' >"$check/game/Readme.txt"
(cd "$check" && find game -type f -print0 | sort -z | xargs -0 sha256sum) >"$check/game-files"
unzip -q "$build/dist/"morvessan-widescreen-patch-*-windows.zip -d "$check/unpacked"
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
"$wine" xcopy /y /q "$(windows_path "$check/unpacked")\\*" "$(windows_path "$check/game")\\" \
  </dev/null >/dev/null 2>&1 || { echo "Could not copy the zip's files under Wine" >&2; exit 1; }
(cd "$check" && sha256sum --quiet -c game-files) ||
  { echo "Unpacking the zip over a game folder changed a game file" >&2; exit 1; }
for file in "$check/unpacked"/*; do
  cmp -s "$file" "$check/game/${file##*/}" ||
    { echo "The zip's ${file##*/} did not arrive in the game folder" >&2; exit 1; }
done
rm -rf "$check"
echo "The zip unpacked over a game folder changes no game file"
