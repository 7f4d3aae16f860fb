#!/usr/bin/env bash
# Builds the Debian package (scripts/build-deb.sh) and checks it as a user
# meets it: lintian has nothing to say; apt-get installs it; its command line,
# run from /usr/bin, converts and restores sample game folders byte for byte
# as this checkout's build in build/ does; its menu entry starts the dialog
# onto the screen; apt-get removes it again, leaving none of its files and
# the game folders as they were. scripts/test.sh calls it with its X server
# in DISPLAY. Installing and removing take root (directly or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

require_display scripts/test-deb.sh

name=morvessan-widescreen-patch
app_id=net.orvantes.MorvessanWidescreenPatch
title="Morvessan Widescreen Patch by Orvantes"

start=$(date +%s)
scripts/build-deb.sh
debs=("$root"/build-deb/"$name"_*_amd64.deb)
deb=${debs[0]}

echo "== lintian =="
# Overrides, where one is ever needed, go into the package with a reason each.
lintian_log="$root/build-deb/lintian.log"
if ! lintian --fail-on error,warning "$deb" >"$lintian_log" 2>&1; then
  grep -v '^running with root privileges' "$lintian_log" >&2 || true
  echo "lintian finds errors or warnings in $deb" >&2
  exit 1
fi

# This checkout's own build, to compare the installed programs with.
configure_linux_build "$root/build"
cmake --build "$root/build" -j "$(nproc)" --target morvessan-widescreen-cli make-sample-game >/dev/null

scratch=$(mktemp -d)
dialog_pid=""
installed=0
finish() {
  [ -n "$dialog_pid" ] && kill "$dialog_pid" 2>/dev/null || true
  if [ "$installed" -eq 1 ]; then
    "${as_root[@]}" apt-get remove -y -q "$name" </dev/null >/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT

echo "== Installed with apt-get =="
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get install -y -q "$deb" </dev/null >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; exit 1; }
installed=1
# The package's files, as dpkg lists them, less the folders that other
# packages share.
dpkg-query -L "$name" | while read -r path; do [ -d "$path" ] || echo "$path"; done \
  >"$scratch/package-files"
grep -qx /usr/bin/morvessan-widescreen-cli "$scratch/package-files"
grep -qx /usr/bin/morvessan-widescreen-patch "$scratch/package-files"

compare_cli_with_build /usr/bin/morvessan-widescreen-cli "$scratch/cli" "The installed command line"
# The game folder that the removal must leave as it is.
installed_game="$scratch/cli/theirs"

echo "== The menu entry starts the dialog =="
exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop")
[ "$(command -v "$exec_line")" = /usr/bin/morvessan-widescreen-patch ] ||
  { echo "The menu entry starts $exec_line, not the installed dialog" >&2; exit 1; }
# As from a menu: in a home folder that holds no game.
mkdir -p "$scratch/home"
(cd "$scratch/home" && HOME="$scratch/home" exec "$exec_line" </dev/null >/dev/null 2>&1) &
dialog_pid=$!
window=$(wait_for_window "$title" "$dialog_pid") ||
  { echo "The installed dialog did not open its window" >&2; exit 1; }
# The desktop ties the window to the menu entry, and its icon, by its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
  { echo "The dialog's window class is not $wm_class: $(xprop -id "$window" WM_CLASS)" >&2; exit 1; }
kill "$dialog_pid"
wait "$dialog_pid" 2>/dev/null || true
dialog_pid=""
echo "The installed dialog opened"

echo "== Removed with apt-get =="
(cd "$installed_game" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$scratch/before"
"${as_root[@]}" apt-get remove -y -q "$name" </dev/null >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; exit 1; }
installed=0
left=0
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "Left behind after removal: $path" >&2
    left=1
  fi
done <"$scratch/package-files"
[ "$left" -eq 0 ] || exit 1
status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || echo not-installed)
[ "$status" = not-installed ] || { echo "After removal dpkg still has $name as $status" >&2; exit 1; }
(cd "$installed_game" && sha256sum --quiet -c "$scratch/before") ||
  { echo "The removal changed the game folder" >&2; exit 1; }
echo "Removed: no file of the package is left, and the game folder is as it was"
echo "Debian package checks: $(seconds_since "$start") s"
