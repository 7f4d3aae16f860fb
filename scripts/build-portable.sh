#!/usr/bin/env bash
# Builds the tool for Linux systems other than Debian's, where players unpack
# it into their home folder (a handheld whose system is read-only, Fedora,
# Arch):
#   build-portable/morvessan-widescreen-patch-VERSION-linux-x86_64.tar.gz
#   build-portable/SHA256SUMS.txt   the tarball's digest, to publish beside it
# The tarball holds one folder with both programs, the players' README, the
# menu entry, the icon and install-menu-entry.sh, which puts the entry into
# the player's own menu.
#
# The programs carry wx (a static wxGTK 3 built once from Debian's own source
# into the cache that the Windows build's wx shares, see scripts/wx-static.sh),
# libstdc++ and libgcc inside them, and need of the system only glibc and the
# GTK 3 and X11 libraries that every desktop has; the build refuses any other.
# It prints the oldest glibc and GTK 3 that they need, measured from what they
# import, and writes them into the README.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

if [ $# -ne 0 ]; then
  echo "usage: scripts/build-portable.sh" >&2
  exit 2
fi

scripts/install-deps.sh --portable
. scripts/wx-static.sh

app_id=net.orvantes.MorvessanWidescreenPatch
programs=(morvessan-widescreen-patch morvessan-widescreen-cli)
out="$root/build-portable"
build="$out/build"

# --- wxGTK 3, static, once per wx source version and compiler -------------
compiler_version=$(dpkg-query -W -f='${Version}' "g++-$(c++ -dumpversion)")
wx_prefix="$wx_cache/wxgtk3-$wx_version-gcc-$compiler_version"
# Besides what neither build uses, what only GTK's port could bring in: each
# of these would link a library that a player's system may lack. The cache
# variable keeps XF86VidMode out even where its headers are installed.
build_wx_once "GTK 3" "$wx_prefix" "$wx_cache/.wxgtk-build.lock" \
  --with-gtk=3 --disable-shared --enable-unicode "${wx_unused_features[@]}" \
  --without-libnotify --without-gtkprint --without-gnomevfs --without-libmspack \
  --without-sdl --without-xtest --disable-uiactionsim --disable-spellcheck \
  --disable-detect_sm ac_cv_header_X11_extensions_xf86vmode_h=no

# --- the programs ------------------------------------------------------------
start=$(date +%s)
# --as-needed: wx-config names every library of GTK's stack, and a program
# should need only those it calls.
configure_linux_build "$build" -DMWP_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DwxWidgets_CONFIG_EXECUTABLE="$wx_prefix/bin/wx-config" \
  -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -static-libgcc -Wl,--as-needed"
cmake --build "$build" -j "$(nproc)"
echo "Portable build took $(seconds_since "$start") s"

# What the programs may need of the system: glibc, and GTK 3's stack and the
# X11 libraries beneath it, which come with every desktop Linux.
system_libraries='^(libc|libm|libpthread|libdl|librt|ld-linux-x86-64)\.so\.[0-9]+$'
system_libraries+='|^lib(gtk-3|gdk-3|gdk_pixbuf-2\.0|glib-2\.0|gobject-2\.0|gio-2\.0|gmodule-2\.0'
system_libraries+='|gthread-2\.0|pango-1\.0|pangocairo-1\.0|pangoft2-1\.0|cairo|cairo-gobject'
system_libraries+='|atk-1\.0|harfbuzz|fontconfig|freetype|X11|Xrandr|Xext|Xrender|Xinerama)\.so\.[0-9]+$'
for program in "${programs[@]}"; do
  needed=$(readelf -d "$build/src/app/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  echo "$program needs:" $needed
  for library in $needed; do
    if ! grep -qE "$system_libraries" <<<"$library"; then
      echo "$program needs $library, which a player's system may lack" >&2
      exit 1
    fi
  done
done

# The oldest glibc: the newest symbol version that the programs import
# (the static libstdc++ and libgcc count: their std::random_device and
# unwinder import glibc's newest functions where they find them).
glibc=$(for program in "${programs[@]}"; do objdump -T "$build/src/app/$program"; done |
        grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/^GLIBC_//' | sort -uV | tail -n1)
[ -n "$glibc" ] || { echo "No glibc symbol version found in the programs" >&2; exit 1; }

# The oldest GTK 3: the newest GTK or GDK function that the dialog imports
# (gdk_pixbuf_ is a library of its own), dated by the GDK_AVAILABLE_IN_3_N
# mark in front of its declaration in GTK's own headers. A function that
# GTK has deprecated since carries the deprecation's mark instead, and counts
# as one of GTK 3.0's.
gtk_headers="$(pkg-config --variable=includedir gtk+-3.0)/gtk-3.0"
gtk_dates="$out/gtk-function-dates.txt"
find "$gtk_headers/gtk" "$gtk_headers/gdk" -name '*.h' -exec cat {} + |
  awk '
    match($0, /^[ \t]*GDK_(AVAILABLE_IN_[0-9A-Z_]+|DEPRECATED[0-9A-Z_]*|THREADS_DEPRECATED)/) {
      mark = substr($0, RSTART, RLENGTH)
      rest = substr($0, RSTART + RLENGTH)
      sub(/^[ \t]*/, "", mark)
      minor = 0
      if (mark ~ /^GDK_AVAILABLE_IN_3_[0-9]+$/) { minor = mark; sub(/^GDK_AVAILABLE_IN_3_/, "", minor) }
      # The replacement that a _FOR mark names fills the rest of its line.
      if (mark ~ /_FOR$/) rest = ""
      pending = 1
      $0 = rest
    }
    pending && match($0, /g[dt]k_[a-z0-9_]*[ \t]*(\(|$)/) {
      name = substr($0, RSTART, RLENGTH)
      sub(/[ \t]*\(?$/, "", name)
      print name, minor
      pending = 0
    }' >"$gtk_dates"
read -r gtk_minor gtk_newest < <(
  nm -D --undefined-only "$build/src/app/morvessan-widescreen-patch" |
    awk '{ sub(/@.*/, "", $2); print $2 }' | grep -E '^g[dt]k_' | grep -v '^gdk_pixbuf_' | sort -u |
    awk 'NR == FNR { minor[$1] = $2; next }
         !($1 in minor) { print "No date in GTK'"'"'s headers for " $1 > "/dev/stderr"; unknown = 1; next }
         newest == "" || minor[$1] + 0 > best { best = minor[$1] + 0; newest = $1 }
         END { if (unknown || newest == "") exit 1; print best, newest }' "$gtk_dates" -)
rm -f "$gtk_dates"
[ -n "${gtk_minor:-}" ] || { echo "The oldest GTK could not be measured" >&2; exit 1; }
gtk="3.$gtk_minor"
echo "Oldest glibc the programs need: $glibc"
echo "Oldest GTK the dialog needs: $gtk (its newest GTK function: $gtk_newest)"

# --- the tarball ---------------------------------------------------------------
version=$(sed -n 's/^MWP_VERSION=//p' "$build/version.txt")
name="morvessan-widescreen-patch-$version-linux-x86_64"
stage="$out/stage"
folder="$out/$name"
rm -rf "$stage" "$folder" "$out"/*.tar.gz "$out/SHA256SUMS.txt"
DESTDIR="$stage" cmake --install "$build" >/dev/null
mkdir -p "$folder/icons"
for program in "${programs[@]}"; do
  strip --remove-section=.comment --remove-section=.note --strip-unneeded \
    -o "$folder/$program" "$stage/usr/bin/$program"
done
cp "$stage/usr/share/applications/$app_id.desktop" "$folder/"
cp -r "$stage/usr/share/icons/hicolor" "$folder/icons/"
cp package/portable/install-menu-entry.sh "$folder/"
sed -e "s/@VERSION@/$version/g" -e "s/@GLIBC@/$glibc/g" -e "s/@GTK@/$gtk/g" \
  package/portable/README.txt.in >"$folder/README.txt"
find "$folder" -type d -exec chmod 0755 {} +
find "$folder" -type f -exec chmod 0644 {} +
chmod 0755 "${programs[@]/#/$folder/}" "$folder/install-menu-entry.sh"
# The same bytes for the same commit: names sorted, no owner, the commit's time.
mtime=$(git log -1 --format=%ct 2>/dev/null || date +%s)
tarball="$name.tar.gz"
(cd "$out" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$mtime" -cf - "$name" |
  gzip -9n >"$tarball")
(cd "$out" && sha256sum "$tarball" >SHA256SUMS.txt)
rm -rf "$stage"
echo "Portable tarball: $out/$tarball ($(du -k "$out/$tarball" | cut -f1) KiB)"
