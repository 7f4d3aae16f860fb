#pragma once

// The search for installed copies of the game in the places that the system
// names (platform/InstallPlaces.h): every library of every Steam folder, each
// searched in steamapps/common/*/ and, where Steam runs games through Proton,
// in the prefixes of steamapps/compatdata/*/; then every subfolder of each
// program folder; then the program folders of each Wine prefix
// (WinePrefix.h), and of each prefix in a folder of prefixes.
//
// The search is linear in the folders it looks at, and looks at no more than
// kMaxSearchedFolders of them (each Steam folder, library, listed folder,
// prefix and candidate game folder counts one): past that it ends with what
// it found. A folder met twice is told by its identity on disk
// (platform/FolderIdentity.h), never by comparing folders in pairs. It keeps
// no state between calls and touches nothing but the disk, so any thread may
// run it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/InstallPlaces.h"

namespace mwp {

// Far more than a player's launchers hold (a Steam library with every game
// of the store has fewer), few enough to be looked at in seconds.
constexpr size_t kMaxSearchedFolders = 50000;

// The folders that hold the game (GameFolderCheck.h), each with a trailing
// separator, in the order above: Steam libraries in their order
// (SteamLibraries.h), each one's steamapps/common before its Proton
// prefixes; then the program folders, the Wine prefixes and the folders of
// prefixes, each in the order of `places`; the folders found in one parent
// in the order of their names. A folder reached twice under two names (a
// link, two libraries that list each other, a prefix named twice) is listed
// once, under the name it was first reached by. Places that don't exist or
// can't be read are passed over; the search never fails.
// `maxSearchedFolders` is the bound above; tests lower it.
std::vector<std::string> FindGameFolders(const InstallPlaces& places,
                                         size_t maxSearchedFolders = kMaxSearchedFolders);

}  // namespace mwp
