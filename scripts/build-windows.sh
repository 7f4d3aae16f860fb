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
# measured), so it is made once into a cache outside the checkout, keyed by the wx source version and the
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
cache=${MWP_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morvessan-widescreen-patch}
mkdir -p "$cache"

# --- wxMSW, static and Unicode, once per wx source version and compiler -----
cxx=x86_64-w64-mingw32-g++-posix
compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
# The same wx release as the Linux build's libwxgtk3.2-dev.
wx_version=$(apt-cache show --no-all-versions libwxbase3.2-1 | sed -n 's/^Version: //p' | head -n1)
wx_prefix="$cache/wxmsw-$wx_version-mingw-$compiler_version"
wx_config="$wx_prefix/bin/wx-config"

# The machine's enabled deb entries as deb-src entries: the deb822 stanzas of
# the *.sources files (with .sources), or the one-line entries of
# sources.list and the *.list files (with .list).
derive_src_entries() {
  local form=$1 file
  if [ "$form" = .sources ]; then
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] && [ "$file" != "$src_entries.sources" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
           {
             deb = 0; out = ""
             for (i = 1; i <= NF; i++) {
               line = $i
               if (line ~ /^#/) continue
               if (line ~ /^Types:/) { if (line ~ /[ \t]deb([ \t]|$)/) deb = 1; continue }
               if (line ~ /^Enabled:[ \t]*no/) { deb = 0; break }
               out = out line "\n"
             }
             if (deb) printf "Types: deb-src\n%s\n", out
           }' "$file"
    done
  else
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$file" ] && [ "$file" != "$src_entries.list" ] || continue
      sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$file"
    done
  fi
}

remove_src_entries() {
  [ -n "${src_entries:-}" ] || return 0
  if [ -e "$src_entries.sources" ] || [ -e "$src_entries.list" ]; then
    "${as_root[@]}" rm -f "$src_entries.sources" "$src_entries.list"
    "${as_root[@]}" apt-get update -q </dev/null >/dev/null || true
  fi
  src_entries=""
}

build_wx() {
  local work="$cache/wx-build"
  rm -rf "$work" "$wx_prefix.partial"
  mkdir -p "$work"
  # Debian's own source of wx, through deb-src entries that live only as long
  # as this step: the machine's own deb entries (their mirrors, suites and
  # keys), turned into deb-src ones, so that a machine behind a mirror or a
  # proxy fetches the source where it fetches its packages. The trap takes
  # them away even when the script is stopped.
  src_entries=/etc/apt/sources.list.d/morvessan-widescreen-patch-src
  trap 'remove_src_entries' EXIT
  trap 'exit 130' INT TERM
  derive_src_entries .sources | "${as_root[@]}" tee "$src_entries.sources" >/dev/null
  derive_src_entries .list | "${as_root[@]}" tee "$src_entries.list" >/dev/null
  local fetched=0
  if "${as_root[@]}" apt-get update -q </dev/null >/dev/null &&
     (cd "$work" && apt-get source -q --download-only "wxwidgets3.2=$wx_version" </dev/null >/dev/null); then
    fetched=1
  fi
  remove_src_entries
  [ "$fetched" -eq 1 ] || { echo "Could not fetch the wxWidgets source package" >&2; exit 1; }
  (cd "$work" && dpkg-source -q -x ./*.dsc wx >/dev/null)

  # Only what the dialog uses. Debian's source comes without the bundled
  # image and compression libraries, which the dialog does not need.
  mkdir -p "$work/wx/build-msw"
  (cd "$work/wx/build-msw" &&
   ../configure --host=x86_64-w64-mingw32 --build="$(../config.guess)" \
     CC=x86_64-w64-mingw32-gcc-posix CXX="$cxx" \
     --prefix="$wx_prefix.partial" --with-msw --disable-shared --enable-unicode \
     --disable-debug_info --without-opengl --without-libpng --without-libjpeg \
     --without-libtiff --without-zlib --without-expat --without-liblzma \
     --without-libcurl --without-regex --disable-xrc --disable-html --disable-htmlhelp \
     --disable-aui --disable-propgrid --disable-ribbon --disable-richtext --disable-stc \
     --disable-webview --disable-mediactrl --disable-sockets --disable-protocols \
     --disable-url --disable-fs_inet --disable-webrequest --disable-sound \
     --disable-joystick --disable-svg --disable-printarch --disable-help \
     --disable-secretstore --disable-debugreport \
     --disable-tests >configure.log 2>&1) ||
    { tail -n 30 "$work/wx/build-msw/configure.log" >&2; exit 1; }
  (cd "$work/wx/build-msw" && make -j "$jobs" >make.log 2>&1 && make install >install.log 2>&1) ||
    { tail -n 30 "$work/wx/build-msw/make.log" >&2; exit 1; }
  # The install names its own prefix, which is about to move: bin/wx-config
  # is a link to the configuration script, which holds the prefix.
  local partial="$wx_prefix.partial"
  local config_script
  config_script=$(basename "$(readlink "$partial/bin/wx-config")")
  ln -sfn "../lib/wx/config/$config_script" "$partial/bin/wx-config"
  sed -i "s|$partial|$wx_prefix|g" "$partial"/lib/wx/config/*
  rm -rf "$wx_prefix"
  mv "$partial" "$wx_prefix"
  rm -rf "$work"
}

if [ ! -x "$wx_config" ]; then
  echo "Building wxWidgets $wx_version for Windows into $wx_prefix (once; the long step)"
  start=$(date +%s)
  # One build at a time when several checkouts share the cache.
  exec 9>"$cache/.wx-build.lock"
  flock 9
  [ -x "$wx_config" ] || build_wx
  flock -u 9
  echo "wxWidgets built in $(seconds_since "$start") s"
fi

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
