#!/usr/bin/env bash
# Builds the tool and starts its dialog in the game folder.
#
#   scripts/run.sh [GAME_FOLDER]
#
# Without a game folder, a synthetic sample game folder is made under
# build/sample-game (once) and the dialog starts there, so the tool can be tried
# without the game.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib.sh

scripts/install-deps.sh
configure_linux_build "$root/build"
cmake --build "$root/build" -j "$(nproc)" --target morvessan-widescreen-patch morvessan-widescreen-cli make-sample-game

if [ $# -ge 1 ]; then
  game=$1
else
  game="$root/build/sample-game"
  if [ ! -f "$game/Morvessan.exe" ]; then
    "$root/build/tools/make-sample-game" --full "$game"
  fi
  echo "No game folder given: using the sample game folder $game"
fi
cd "$game"
# The dialog ends with exit status 255 by design; that is no error here, but
# any other status (a crash, say) is.
status=0
"$root/build/src/app/morvessan-widescreen-patch" || status=$?
[ "$status" -eq 255 ] || exit "$status"
