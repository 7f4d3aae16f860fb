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

# Checks that the command line `cli`, another build of this checkout's
# (installed or packed), converts and restores a sample game folder (made
# with the further arguments to make-sample-game) byte for byte as the
# build in build/ does, and says the same, in folders below `scratch`.
# `what` names it in messages. Both builds write their log into `scratch`.
compare_cli_with_build() {
  local cli=$1 scratch=$2 what=$3
  shift 3
  local built_cli="$root/build/src/app/morvessan-widescreen-cli"
  [ "$("$cli" --version)" = "$("$built_cli" --version)" ] ||
    { echo "$what is not this build's version" >&2; exit 1; }
  rm -rf "$scratch/pristine" "$scratch/theirs" "$scratch/built"
  mkdir -p "$scratch"
  "$root/build/tools/make-sample-game" "$@" "$scratch/pristine" >/dev/null
  cp -a "$scratch/pristine" "$scratch/theirs"
  cp -a "$scratch/pristine" "$scratch/built"
  same_runs() {
    XDG_STATE_HOME="$scratch/state" "$cli" --game-dir "$scratch/theirs" "$@" >"$scratch/theirs.out"
    XDG_STATE_HOME="$scratch/state" "$built_cli" --game-dir "$scratch/built" "$@" >"$scratch/built.out"
    cmp "$scratch/theirs.out" "$scratch/built.out"
    diff -r "$scratch/theirs" "$scratch/built"
  }
  same_runs --windowed 1280x720
  if diff -rq "$scratch/pristine" "$scratch/theirs" >/dev/null; then
    echo "$what changed nothing" >&2
    exit 1
  fi
  same_runs --restore
  # The undo leaves Backup/ for the next run, and every game file as it was.
  diff -r --exclude=Backup "$scratch/pristine" "$scratch/theirs"
  echo "$what converts and restores as this build does"
}

# Prints the id of the window titled `title` once it is on the screen
# (within a minute); with `pid`, of a window of that process only, and
# nothing once the process has ended. Fails when there is none.
wait_for_window() {
  local title=$1 pid=${2:-} window
  local by_pid=()
  [ -z "$pid" ] || by_pid=(--pid "$pid")
  for _ in $(seq 1 600); do
    window=$(xdotool search --all "${by_pid[@]}" --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && { echo "$window"; return 0; }
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
