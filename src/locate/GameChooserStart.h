#pragma once

#include <string>

#include "platform/InstallPlaces.h"

namespace mwp {

// Where a folder chooser for the game folder best starts when the search
// found no game: where the player most likely keeps games. That is the
// steamapps/common/ of the first Steam library that has one (in the order of
// SteamLibraries.h), else the player's folder of games (~/Games on Linux),
// else the home folder; each only when it is an existing folder, with a
// trailing separator; "" when none is. Like the search, it keeps no state
// and any thread may call it.
std::string GameChooserStartFolder(const InstallPlaces& places);

}  // namespace mwp
