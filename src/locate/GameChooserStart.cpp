/*
 * Picks the first existing folder from a ranked list of candidates, with the Steam libraries ahead
 * of the two plain folders.
 */
#include "locate/GameChooserStart.h"

#include "locate/FolderLookup.h"
#include "locate/GameFolderSearch.h"
#include "locate/SteamLibraries.h"
#include "platform/FilePaths.h"
#include "platform/PathSeparator.h"

namespace mwp {

std::string GameChooserStartFolder(const InstallPlaces& places) {
  FolderVisits visits(kMaxSearchedFolders);
  for (const std::string& library : SteamLibraries(places.steamFolders, visits)) {
    std::string common;
    if (FindFolderBelow(library, "steamapps" MWP_SEP "common" MWP_SEP, common)) return common;
  }
  for (const std::string& folder : {places.gamesFolder, places.homeFolder}) {
    // An empty place is skipped before the disk is asked about it.
    if (!folder.empty() && DirExists(folder)) return WithTrailingSeparator(folder);
  }
  return "";
}

}  // namespace mwp
