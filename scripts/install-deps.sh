#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing (with --windows, also those of the Windows build). Runs apt-get as root (directly or through sudo).
set -euo pipefail

packages=(build-essential cmake pkg-config libwxgtk3.2-dev libgtest-dev libgmock-dev
          libbenchmark-dev libx11-dev libxrandr-dev xvfb xauth x11-xserver-utils xdotool
          clang libclang-rt-14-dev time)
# --windows: what the cross-build for Windows and its tests under Wine need.
case "${1:-}" in
  "") ;;
  --windows)
    packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine dpkg-dev zip) ;;
  *)
    echo "usage: scripts/install-deps.sh [--windows]" >&2
    exit 2 ;;
esac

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
