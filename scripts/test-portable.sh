#!/usr/bin/env bash
# Builds the portable tarball (scripts/build-portable.sh) and checks it as a
# player on another Linux meets it: unpacked into a folder whose name holds
# the characters that a menu entry must quote, its programs need no wx,
# libstdc++ or libgcc of the system; its command line converts and restores
# sample game folders byte for byte as this checkout's build in build/ does;
# install-menu-entry.sh adds a valid menu entry and the icon to a player's
# ~/.local/share and nothing else, the entry starts the dialog from the
# unpacked folder onto the screen, and --remove leaves the home folder as it
# was. scripts/test.sh calls it with its X server in DISPLAY.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

require_display scripts/test-portable.sh

app_id=net.orvantes.MorvessanWidescreenPatch
title="Morvessan Widescreen Patch by Orvantes"
programs=(morvessan-widescreen-patch morvessan-widescreen-cli)

start=$(date +%s)
scripts/build-portable.sh
tarballs=("$root"/build-portable/morvessan-widescreen-patch-*-linux-x86_64.tar.gz)
tarball=${tarballs[0]}
(cd "$root/build-portable" && sha256sum --quiet -c SHA256SUMS.txt) ||
  { echo "SHA256SUMS.txt does not match the tarball" >&2; exit 1; }

# This checkout's own build, to compare the tarball's command line with.
configure_linux_build "$root/build"
cmake --build "$root/build" -j "$(nproc)" --target morvessan-widescreen-cli make-sample-game >/dev/null

scratch=$(mktemp -d)
dialog_pid=""
finish() {
  [ -n "$dialog_pid" ] && kill "$dialog_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
# Other users (the player below) reach the unpacked folder through it.
chmod 0755 "$scratch"

echo "== Unpacked =="
# A name that a menu entry can only give in quotes, with escapes.
parent="$scratch/Player's \"games\" & \$HOME \\ \`tools\`"
mkdir -p "$parent"
tar -xzf "$tarball" -C "$parent"
folders=("$parent"/*)
[ ${#folders[@]} -eq 1 ] && [ "${folders[0]##*/}" = "$(basename "$tarball" .tar.gz)" ] ||
  { echo "The tarball does not hold one folder named as itself" >&2; exit 1; }
unpacked=${folders[0]}
for file in "${programs[@]}" install-menu-entry.sh README.txt "$app_id.desktop" \
            "icons/hicolor/scalable/apps/$app_id.svg" "icons/hicolor/256x256/apps/$app_id.png"; do
  [ -f "$unpacked/$file" ] || { echo "The tarball lacks $file" >&2; exit 1; }
done
if grep -n '@[A-Z]*@' "$unpacked/README.txt"; then
  echo "The README holds a placeholder that the build did not fill in" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  needed=$(readelf -d "$unpacked/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  if grep -E '^lib(wx|stdc\+\+|gcc_s)' <<<"$needed"; then
    echo "$program needs the system's wx, libstdc++ or libgcc" >&2
    exit 1
  fi
done
echo "The programs need neither wx, nor libstdc++, nor libgcc of the system"

echo "== The tarball's command line =="
compare_cli_with_build "$unpacked/morvessan-widescreen-cli" "$scratch/small" \
  "The tarball's command line"
compare_cli_with_build "$unpacked/morvessan-widescreen-cli" "$scratch/full" \
  "The tarball's command line, on a full-size game folder," --full
rm -rf "$scratch/small" "$scratch/full"

echo "== The menu entry, added and removed =="
# A player's home folder, with a menu and icons of other programs, which
# must stay as they are.
home="$scratch/home"
mkdir -p "$home/.local/share/applications" "$home/.local/share/icons/hicolor/48x48/apps" \
  "$home/Documents"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' \
  >"$home/.local/share/applications/other.desktop"
echo picture >"$home/.local/share/icons/hicolor/48x48/apps/other.png"
echo letter >"$home/Documents/letter.txt"
# The script refuses root, so it runs as a user with no rights beyond the
# home folder: the test's own user, or nobody when the test runs as root.
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown -R nobody:nogroup "$home"
fi
player() { (cd "$home" && env -u XDG_DATA_HOME HOME="$home" "${as_player[@]}" "$@"); }
# Every file and folder, with its type, mode and content.
snapshot() {
  (cd "$1" && find . -printf '%y %m %p\n' | sort &&
     find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
snapshot "$home" >"$scratch/home-before"
snapshot "$unpacked" >"$scratch/unpacked-before"

if [ "$(id -u)" -eq 0 ]; then
  if (cd "$home" && HOME="$home" "$unpacked/install-menu-entry.sh") >/dev/null 2>&1; then
    echo "install-menu-entry.sh ran as root" >&2
    exit 1
  fi
  snapshot "$home" | cmp -s - "$scratch/home-before" ||
    { echo "install-menu-entry.sh refused root but changed the home folder" >&2; exit 1; }
fi

player "$unpacked/install-menu-entry.sh" >/dev/null
snapshot "$home" >"$scratch/home-installed"
snapshot "$unpacked" | cmp -s - "$scratch/unpacked-before" ||
  { echo "install-menu-entry.sh changed the unpacked folder" >&2; exit 1; }
# What changed, by path: only below ~/.local/share.
changed=$({ diff "$scratch/home-before" "$scratch/home-installed" || true; } | sed -n 's/^[<>] //p' |
            sed -E 's/^([a-z] [0-7]+|[0-9a-f]{64}) +//' | sort -u)
if grep -v '^\./\.local/share/' <<<"$changed"; then
  echo "install-menu-entry.sh changed the above outside ~/.local/share" >&2
  exit 1
fi
share="$home/.local/share"
for file in "applications/$app_id.desktop" "icons/hicolor/scalable/apps/$app_id.svg" \
            "icons/hicolor/256x256/apps/$app_id.png"; do
  [ -f "$share/$file" ] || { echo "install-menu-entry.sh did not install $file" >&2; exit 1; }
done
entry="$share/applications/$app_id.desktop"
desktop-file-validate --no-hints "$entry"
cmp "$share/icons/hicolor/256x256/apps/$app_id.png" \
  "$unpacked/icons/hicolor/256x256/apps/$app_id.png"

# Started from the entry as a desktop starts it, in a home folder: the
# dialog of the unpacked folder comes onto the screen. A home of its own,
# since GTK keeps its settings and caches there.
mkdir -p "$scratch/dialog-home"
(cd "$scratch/dialog-home" && HOME="$scratch/dialog-home" gio launch "$entry") </dev/null \
  >"$scratch/launch.log" 2>&1 ||
  { cat "$scratch/launch.log" >&2; echo "gio could not start the menu entry" >&2; exit 1; }
window=$(wait_for_window "$title") ||
  { echo "The menu entry did not open the dialog" >&2; exit 1; }
dialog_pid=$(xdotool getwindowpid "$window")
[ "$(readlink "/proc/$dialog_pid/exe")" = "$unpacked/morvessan-widescreen-patch" ] ||
  { echo "The menu entry started $(readlink "/proc/$dialog_pid/exe")" >&2; exit 1; }
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
  { echo "The dialog's window class is not $wm_class: $(xprop -id "$window" WM_CLASS)" >&2; exit 1; }
kill "$dialog_pid"
while kill -0 "$dialog_pid" 2>/dev/null; do sleep 0.1; done
dialog_pid=""
echo "The menu entry started the unpacked dialog"

player "$unpacked/install-menu-entry.sh" --remove >/dev/null
snapshot "$home" | diff "$scratch/home-before" - ||
  { echo "install-menu-entry.sh --remove left the home folder changed (above)" >&2; exit 1; }
echo "install-menu-entry.sh changed only ~/.local/share, and --remove took it all away"
echo "Portable build checks: $(seconds_since "$start") s"
