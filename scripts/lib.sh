# Shared by the scripts in this folder: sourced, never run.

# apt-get and the like as root: directly when this is root, else through sudo.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# The Linux build the scripts share, in `build_dir`, configured the one way
# (warnings as errors, so that every script builds what CI builds); further
# arguments go to CMake after these, so that they can override the build type.
configure_linux_build() {
  local build_dir=$1
  shift
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMWP_WARNINGS_AS_ERRORS=ON \
    "$@" >/dev/null
}

# Seconds since `start` (a date +%s).
seconds_since() { echo $(($(date +%s) - $1)); }

# Ends the calling script, named by `script`, unless an X server is in
# DISPLAY for the windows it opens (scripts/test.sh starts one).
require_display() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "$1 needs an X server in DISPLAY; scripts/test.sh starts one" >&2
    exit 1
  fi
}
