#pragma once

// How the game's system finds a file by its name. Windows finds a name
// whatever the case of its letters, and so does Wine, which runs the game on
// systems whose file systems tell cases apart: a game folder copied from a
// disc or laid out by a store may spell "data" as "Data" or "Morvessan.exe" as
// "MORVESSAN.EXE", and the game still runs. The tool finds every file that it
// reads, replaces or backs up the same way, so that it works on the file that
// the game will read, and never makes a second spelling beside it.
//
// Below `folder` (which ends in a separator and is taken as given), each name
// of `relative` (names joined by the separator; a trailing separator is kept)
// is taken
// - in its exact spelling, when an entry of that spelling exists;
// - otherwise as the one entry of its folder whose name is equal without
//   regard to the case of ASCII letters (the game's names are ASCII);
// - otherwise as it is spelt, and so is every name after it: `found` is then
//   where the file would be made, under the game's own spelling.
// Two or more entries that match, and none of the exact spelling, are an error
// of kind kAmbiguous that names them: which of them `reader` would read (the
// game, or for the backup folder the tool) is not defined. A folder that can't
// be listed counts as holding no other spelling.
//
// On Windows the system itself finds names this way: `found` is `folder`
// followed by `relative`.

#include <string>

#include "base/Status.h"

namespace mwp {

Status FindAsTheGameDoes(const std::string& folder, const std::string& relative, std::string& found,
                         const std::string& reader = "the game");

}  // namespace mwp
