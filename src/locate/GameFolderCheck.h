#pragma once

#include <string>

namespace mwp {

// Whether `folder` (ending in a separator) holds the game: Morvessan.exe,
// found as the game's system finds it (NameLookup.h), is a regular file. A
// folder with two spellings of it and neither exact does not count, as which
// one would run is not defined; nor does one that can't be looked into.
bool HoldsTheGame(const std::string& folder);

}  // namespace mwp
