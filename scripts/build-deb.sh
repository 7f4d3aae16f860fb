#!/usr/bin/env bash
# Builds the Debian package of the tool:
#   build-deb/morvessan-widescreen-patch_VERSION_amd64.deb
# VERSION is the project's, from CMakeLists.txt. The programs are built in
# build-deb/build with Debian's hardening flags, laid out by `cmake --install`
# in a staging folder, stripped as Debian strips them, and packed by dpkg-deb
# (scripts/test-deb.sh checks, installs and removes it); the dependencies are
# those of the shared libraries they link, as dpkg-shlibdeps finds them.
# The package's files are described in package/CMakeLists.txt, its control
# fields in package/debian/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

if [ $# -ne 0 ]; then
  echo "usage: scripts/build-deb.sh" >&2
  exit 2
fi

scripts/install-deps.sh --deb

name=morvessan-widescreen-patch
out="$root/build-deb"
build="$out/build"
start=$(date +%s)

# Debian's own compiler and linker flags, every hardening feature on.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
configure_linux_build "$build" -DMWP_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$(nproc)"

version=$(sed -n 's/^MWP_VERSION=//p' "$build/version.txt")
# The changelog is the history of releases: a new version needs its entry.
changelog_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' package/debian/changelog)
if [ "$changelog_version" != "$version" ]; then
  echo "package/debian/changelog starts with version $changelog_version, not the project's" \
       "$version: add an entry for $version at its top" >&2
  exit 1
fi

# dpkg-shlibdeps reads the binaries where a Debian source tree keeps a
# package's files (a folder with DEBIAN/, below one holding debian/control).
work="$out/work"
stage="$work/debian/$name"
rm -rf "$work"
mkdir -p "$stage/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$name" "$name" >"$work/debian/control"
DESTDIR="$stage" cmake --install "$build" >/dev/null
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage"/usr/bin/*

# Modes as Debian expects them, whatever the umask of the build.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/bin/*

binaries=()
for program in "$stage"/usr/bin/*; do binaries+=("-edebian/$name/usr/bin/${program##*/}"); done
depends=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$stage" | cut -f1)

sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depends/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  package/debian/control.in >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb="$out/${name}_${version}_amd64.deb"
rm -f "$out"/*.deb
dpkg-deb --root-owner-group --build "$stage" "$deb" >/dev/null
echo "Debian package: $deb ($(seconds_since "$start") s)"
