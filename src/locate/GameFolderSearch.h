#pragma once

// The search for installed copies of the game in the places that the system
// names (platform/InstallPlaces.h): every library of every Steam folder,
// each searched in steamapps/common/*/, then every subfolder of each program
// folder.

#include <string>
#include <vector>

#include "platform/InstallPlaces.h"

namespace mwp {

// The folders that hold the game (GameFolderCheck.h), each with a trailing
// separator, in the order of `places`: Steam folders first, each one's own
// library before those its steamapps/libraryfolders.vdf lists, then the
// program folders; the game folders of one parent in the order of their
// names. A folder reached twice under two names (a link, two libraries that
// list each other) is listed once, under the name it was first reached by.
// Places that don't exist or can't be read are passed over; the search never
// fails.
std::vector<std::string> FindGameFolders(const InstallPlaces& places);

}  // namespace mwp
