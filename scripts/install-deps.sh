#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing (with --windows, also those of the Windows build;
# with --deb, those that make and check the Debian package). Runs apt-get as
# root (directly or through sudo).
set -euo pipefail

# librsvg2-bin renders the icon; desktop-file-utils and appstream check the
# menu entry and the metadata.
packages=(build-essential cmake pkg-config libwxgtk3.2-dev libgtest-dev libgmock-dev
          libbenchmark-dev libx11-dev libxrandr-dev xvfb xauth x11-xserver-utils xdotool
          clang libclang-rt-14-dev time librsvg2-bin desktop-file-utils appstream)
for argument in "$@"; do
  case $argument in
    # What the cross-build for Windows and its tests under Wine need; icoutils
    # makes the .ico.
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine dpkg-dev zip unzip
                 icoutils) ;;
    # dpkg-dev brings dpkg-shlibdeps and dpkg-buildflags.
    --deb)
      packages+=(dpkg-dev lintian) ;;
    # The GTK 3 headers that the static wxGTK is built against (the shared
    # one's -dev package does without them); dpkg-dev fetches wx's source;
    # libglib2.0-bin's gio starts the menu entry as a desktop does.
    --portable)
      packages+=(libgtk-3-dev dpkg-dev libglib2.0-bin) ;;
    *)
      echo "usage: scripts/install-deps.sh [--windows] [--deb] [--portable]" >&2
      exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
. "$(dirname "$0")/lib.sh"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q </dev/null
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
