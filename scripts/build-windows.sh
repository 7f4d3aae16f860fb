#!/usr/bin/env bash
# Cross-builds the tool for Windows on Debian 12 and leaves in
# build-windows/dist/:
#   morvessan-widescreen-patch.exe   the dialog
#   morvessan-widescreen-cli.exe     the command line
#   Widescreen Patch README.txt, Restore original game files.cmd   for players (CRLF)
#   morvessan-widescreen-patch-VERSION-windows.zip   all four, for players
#   SHA256SUMS.txt   the zip's digest, to publish beside it
#
# Both are linked statically with MinGW-w64's POSIX-threads compilers and a
# static, Unicode wxMSW built from Debian's own source package of wxWidgets.
# That wx build is the long step (19 minutes on an idle 2-core machine,
# measured), so it is made once into a cache outside the checkout (see
# scripts/wx-static.sh), keyed by the wx source version and the
# compiler version:
#   ${MWP_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morvessan-widescreen-patch}
#
#   scripts/build-windows.sh [--tests]
#
# --tests also builds the test suites for Windows (they run under Wine, see
# scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

with_tests=OFF
for argument in "$@"; do
  case $argument in
    --tests) with_tests=ON ;;
    *) echo "usage: scripts/build-windows.sh [--tests]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh --windows

jobs=$(nproc)
. scripts/wx-static.sh
cache=$wx_cache

# --- wxMSW, static and Unicode, once per wx source version and compiler -----
cxx=x86_64-w64-mingw32-g++-posix
compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
wx_prefix="$cache/wxmsw-$wx_version-mingw-$compiler_version"
wx_config="$wx_prefix/bin/wx-config"
build_wx_once Windows "$wx_prefix" "$cache/.wx-build.lock" \
  --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix CXX="$cxx" \
  --with-msw --disable-shared --enable-unicode "${wx_unused_features[@]}"

# --- the tool --------------------------------------------------------------
build="$root/build-windows"
start=$(date +%s)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DwxWidgets_CONFIG_EXECUTABLE="$wx_config" \
  -DMWP_BUILD_TESTS="$with_tests" >"$cache/configure-windows.log" 2>&1 ||
  { cat "$cache/configure-windows.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs"
echo "Windows build took $(seconds_since "$start") s"

programs=(morvessan-widescreen-patch.exe morvessan-widescreen-cli.exe)
# Whatever a program imports must come with every Windows: the compiler's
# own runtime DLLs or wx's would stop it on a player's machine.
system_dlls=(advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
             ole32.dll oleacc.dll oleaut32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll
             uxtheme.dll version.dll winmm.dll winspool.drv ws2_32.dll)
for program in "${programs[@]}"; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$build/src/app/$program" |
               sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    if ! printf '%s\n' "${system_dlls[@]}" | grep -qxF "$dll"; then
      echo "$program imports $dll, which Windows does not provide" >&2
      exit 1
    fi
  done
done

dist="$build/dist"
rm -rf "$dist"
mkdir -p "$dist"
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$dist/$program" "$build/src/app/$program"
done
# The package for players: the two programs, a README written for them and
# a double-click undo, both with Windows' line ends.
# Players unpack it into the game folder, where Windows matches names without
# regard to case: no name of the package may be one that the game has there.
version=$(sed -n 's/^MWP_VERSION=//p' "$build/version.txt")
readme="Widescreen Patch README.txt"
package_files=("${programs[@]}" "$readme" "Restore original game files.cmd")
game_names=(data data.dat Morvessan.exe Morvessan.CFG Readme.txt Backup)
for name in "${package_files[@]}"; do
  if printf '%s\n' "${game_names[@]}" | grep -qixF "$name"; then
    echo "The package's $name would overwrite the game's own file of that name" >&2
    exit 1
  fi
done
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$root/package/README.txt" >"$dist/$readme"
sed 's/$/\r/' "$root/package/Restore original game files.cmd" \
  >"$dist/Restore original game files.cmd"
zip_name="morvessan-widescreen-patch-$version-windows.zip"
(cd "$dist" && zip -q -9 "$zip_name" "${package_files[@]}")
# What players compare with `certutil -hashfile ZIP SHA256`, as the README
# shows them.
(cd "$dist" && sha256sum "$zip_name" >SHA256SUMS.txt)
echo "Windows programs in $dist"
