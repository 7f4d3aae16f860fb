#!/bin/sh
# Puts Morvessan Widescreen Patch into your desktop's application menu, with
# its icon, for you alone: into your own ${XDG_DATA_HOME:-~/.local/share}, so
# it needs no administrator and works where the system is read-only. The
# menu entry starts the dialog from this folder: leave the folder where it
# is, or run this again after moving it.
#
#   ./install-menu-entry.sh            adds the menu entry and the icon
#   ./install-menu-entry.sh --remove   takes them away again
set -eu

app_id=net.orvantes.MorvessanWidescreenPatch
program=morvessan-widescreen-patch

usage() {
  echo "usage: $0 [--remove]" >&2
  exit 2
}
fail() {
  echo "$0: $*" >&2
  exit 1
}

remove=no
case $# in
  0) ;;
  1) [ "$1" = --remove ] || usage; remove=yes ;;
  *) usage ;;
esac

# Started through sudo, it would give the menu of root, not yours, and leave
# in your home folder files that you cannot remove.
[ "$(id -u)" -ne 0 ] || fail "run it as yourself, without sudo: it changes only your own menu"

here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P)
[ -n "${HOME:-}" ] && [ "$HOME" != / ] || fail "HOME is not set to your home folder"
home=${HOME%/}
# A relative XDG_DATA_HOME counts as unset, as the desktops read it.
data=${XDG_DATA_HOME:-}
case $data in
  /*) data=${data%/} ;;
  *) data=$home/.local/share ;;
esac
case $data in
  "$home"/*) ;;
  *) fail "XDG_DATA_HOME ($data) is not in your home folder ($home), the only place this changes" ;;
esac

applications=$data/applications
entry=$applications/$app_id.desktop
# The icon's pictures, by their places in the icon theme (hicolor/SIZE/apps/...).
icons=$(cd -- "$here/icons" && find hicolor -type f | sort)

# Removes `1` and then each folder above it while it is empty, up to the home
# folder: the folders that the install made for the menu entry and the icon.
# (An empty folder that was there before the install goes too.)
prune() {
  dir=$1
  while [ "$dir" != "$home" ]; do
    case $dir in "$home"/*) ;; *) return 0 ;; esac
    rmdir -- "$dir" 2>/dev/null || return 0
    dir=$(dirname -- "$dir")
  done
}

if [ "$remove" = yes ]; then
  rm -f -- "$entry"
  prune "$applications"
  for icon in $icons; do
    rm -f -- "$data/icons/$icon"
    prune "$(dirname -- "$data/icons/$icon")"
  done
  echo "Removed the menu entry and the icon of Morvessan Widescreen Patch from $data"
  exit 0
fi

[ -x "$here/$program" ] || fail "$here/$program is missing: run this script from the unpacked folder"
# A desktop entry has no way to name a folder whose name holds a line break;
# and one that holds a percent sign, which the entry must write %%, is
# hidden by menus built on GLib, which look for the program under the
# name with %% before they read it.
case $here in
  *'
'* | *%*) fail "the folder's name ($here) holds a line break or a %: move it to a folder without" ;;
esac

# The program's full name as the Exec key takes it: in double quotes, with
# ", `, $ and \ escaped by a backslash; then every backslash doubled, as any
# string of a desktop entry spells it.
quoted=$(printf '%s\n' "$here/$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')

mkdir -p -- "$applications"
EXEC_LINE="Exec=\"$quoted\"" awk '/^Exec=/ { print ENVIRON["EXEC_LINE"]; next } { print }' \
  "$here/$app_id.desktop" >"$entry.new"
mv -f -- "$entry.new" "$entry"
for icon in $icons; do
  mkdir -p -- "$(dirname -- "$data/icons/$icon")"
  cp -- "$here/icons/$icon" "$data/icons/$icon"
done
echo "Added Morvessan Widescreen Patch to your application menu (in $data)."
echo "Start it from there; \"$0 --remove\" takes the entry away again."
