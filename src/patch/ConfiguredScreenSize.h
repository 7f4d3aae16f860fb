#pragma once

// The screen size that the game starts in, as its configuration says: what a
// front end offers first, so that a player who only confirms keeps the size
// the game already has.

#include <optional>
#include <string>

#include "formats/GameScreen.h"

namespace mwp {

// "Screen Width" and "Screen Height" of section "Options" in the game's
// configuration in `gameFolder` (which ends in a separator), read where the
// game reads them: Windows' copy of the file where the system keeps one for
// the game, else the folder's own, found as the game finds it. Nothing when
// that file or either key is missing, can't be read, or a value is not a
// plain positive number: the game's own default then counts, which the file
// doesn't say.
std::optional<TargetResolution> ConfiguredScreenSize(const std::string& gameFolder);

}  // namespace mwp
