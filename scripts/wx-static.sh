# The static wxWidgets builds that the Windows programs (scripts/build-windows.sh)
# and the portable Linux programs (scripts/build-portable.sh) link: sourced after
# lib.sh, never run.
#
# Both are built from Debian's own source package of the wx release that the
# Linux build's libwxgtk3.2-dev has, once, into a cache outside the checkout
# that every checkout of the machine shares:
#   ${MWP_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morvessan-widescreen-patch}
# The source package itself is fetched into it once too, so that the second
# build fetches nothing.

wx_cache=${MWP_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morvessan-widescreen-patch}
mkdir -p "$wx_cache"
wx_version=$(apt-cache show --no-all-versions libwxbase3.2-1 | sed -n 's/^Version: //p' | head -n1)

# Everything wx offers that the dialog does not use, for both toolkits. Debian's
# source comes without the bundled image and compression libraries, which the
# dialog does not need either.
wx_unused_features=(--disable-debug_info --without-opengl --without-libpng --without-libjpeg
  --without-libtiff --without-zlib --without-expat --without-liblzma
  --without-libcurl --without-regex --disable-xrc --disable-html --disable-htmlhelp
  --disable-aui --disable-propgrid --disable-ribbon --disable-richtext --disable-stc
  --disable-webview --disable-mediactrl --disable-sockets --disable-protocols
  --disable-url --disable-fs_inet --disable-webrequest --disable-sound
  --disable-joystick --disable-svg --disable-printarch --disable-help
  --disable-secretstore --disable-debugreport --disable-tests)

# The deb-src entries that live only while the source is fetched. Another
# checkout's build may write entries of these names at any moment: they hold
# the same lines, and whoever removes them first removes both.
wx_src_entries=/etc/apt/sources.list.d/morvessan-widescreen-patch-src

# The machine's enabled deb entries as deb-src entries: the deb822 stanzas of
# the *.sources files (with .sources), or the one-line entries of
# sources.list and the *.list files (with .list).
derive_src_entries() {
  local form=$1 file
  if [ "$form" = .sources ]; then
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] && [ "$file" != "$wx_src_entries.sources" ] || continue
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
      [ -f "$file" ] && [ "$file" != "$wx_src_entries.list" ] || continue
      sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$file"
    done
  fi
}

remove_src_entries() {
  if [ -e "$wx_src_entries.sources" ] || [ -e "$wx_src_entries.list" ]; then
    "${as_root[@]}" rm -f "$wx_src_entries.sources" "$wx_src_entries.list"
    "${as_root[@]}" apt-get update -q </dev/null >/dev/null || true
  fi
}

# One try at fetching the source package into `into`, in a subshell of its
# own so that its traps, which take the entries away even when the script is
# stopped, leave the caller's alone. Debian's own source of wx comes through
# the machine's own deb entries (their mirrors, suites and keys) turned into
# deb-src ones, so that a machine behind a mirror or a proxy fetches it where
# it fetches its packages.
fetch_wx_source_once() (
  local into=$1 waited=0
  # Entries of these names that are there already belong to a build that is
  # fetching now, and that will take them away, perhaps in the middle of this
  # fetch: wait until it has.
  while [ -e "$wx_src_entries.sources" ] || [ -e "$wx_src_entries.list" ]; do
    if [ "$waited" -ge 600 ]; then
      echo "$wx_src_entries.* have been there for 10 minutes: remove them if no build" \
           "of this tool is fetching the wxWidgets source" >&2
      exit 1
    fi
    sleep 5
    waited=$((waited + 5))
  done
  trap remove_src_entries EXIT
  trap 'exit 130' INT TERM
  derive_src_entries .sources | "${as_root[@]}" tee "$wx_src_entries.sources" >/dev/null
  derive_src_entries .list | "${as_root[@]}" tee "$wx_src_entries.list" >/dev/null
  rm -rf "$into"
  mkdir -p "$into"
  "${as_root[@]}" apt-get update -q </dev/null >/dev/null &&
    (cd "$into" && apt-get source -q --download-only "wxwidgets3.2=$wx_version" </dev/null >/dev/null)
)

# The source package (.dsc and its tarballs) in the cache, fetched once under
# a lock of its own. A fetch that another build's removal of the entries cut
# short is tried again.
wx_source_dir="$wx_cache/wx-source-$wx_version"
fetch_wx_source() {
  [ -d "$wx_source_dir" ] && return 0
  (
    exec 8>"$wx_cache/.wx-source.lock"
    flock 8
    [ -d "$wx_source_dir" ] && exit 0
    for _ in 1 2 3; do
      if fetch_wx_source_once "$wx_source_dir.partial"; then
        mv "$wx_source_dir.partial" "$wx_source_dir"
        exit 0
      fi
    done
    rm -rf "$wx_source_dir.partial"
    echo "Could not fetch the wxWidgets source package $wx_version" >&2
    exit 1
  )
}

# Builds wx, configured with the given arguments besides the prefix, and
# installs it into `prefix`: unpacked, built and installed beside it, and
# moved there whole once it is complete, so that a build stopped half-way is
# never taken for one.
build_wx_into() {
  local prefix=$1
  shift
  local work="$prefix.build" partial="$prefix.partial"
  rm -rf "$work" "$partial"
  mkdir -p "$work"
  fetch_wx_source
  (cd "$work" && dpkg-source -q -x "$wx_source_dir"/*.dsc wx >/dev/null)
  mkdir -p "$work/wx/build"
  (cd "$work/wx/build" &&
   ../configure --build="$(../config.guess)" --prefix="$partial" "$@" >configure.log 2>&1) ||
    { tail -n 30 "$work/wx/build/configure.log" >&2; exit 1; }
  (cd "$work/wx/build" && make -j "$(nproc)" >make.log 2>&1 && make install >install.log 2>&1) ||
    { tail -n 30 "$work/wx/build/make.log" >&2; exit 1; }
  # The install names its own prefix, which is about to move: bin/wx-config
  # is a link to the configuration script, which holds the prefix.
  local config_script
  config_script=$(basename "$(readlink "$partial/bin/wx-config")")
  ln -sfn "../lib/wx/config/$config_script" "$partial/bin/wx-config"
  sed -i "s|$partial|$prefix|g" "$partial"/lib/wx/config/*
  rm -rf "$prefix"
  mv "$partial" "$prefix"
  rm -rf "$work"
}

# Builds wx for `toolkit` (words for the messages) into `prefix` with the
# given configure arguments, unless it is there already. One build of a
# prefix at a time when several checkouts share the cache, under `lock`;
# builds of other prefixes go on meanwhile.
build_wx_once() {
  local toolkit=$1 prefix=$2 lock=$3
  shift 3
  [ -x "$prefix/bin/wx-config" ] && return 0
  echo "Building wxWidgets $wx_version for $toolkit into $prefix (once; the long step)"
  local start
  start=$(date +%s)
  exec 9>"$lock"
  flock 9
  [ -x "$prefix/bin/wx-config" ] || build_wx_into "$prefix" "$@"
  exec 9>&-
  echo "wxWidgets for $toolkit built in $(seconds_since "$start") s"
}
