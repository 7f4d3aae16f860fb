#pragma once

#include <string>
#include <vector>

#include "locate/FolderVisits.h"

namespace mwp {

// Every existing library of the Steam folders, each with a trailing
// separator: each Steam folder's own, then those that its
// steamapps/libraryfolders.vdf lists (found whatever the case of its names),
// Steam folder by Steam folder. A library reached twice (a link to a Steam
// folder, two Steam folders that list each other) is kept once, under the
// name it was first reached by, told by its identity on disk. Each Steam
// folder and each library listed counts as one of `visits`; none is looked
// at past their bound.
std::vector<std::string> SteamLibraries(const std::vector<std::string>& steamFolders,
                                        FolderVisits& visits);

}  // namespace mwp
