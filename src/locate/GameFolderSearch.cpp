/*
 * Walks the places in a fixed order and gathers the folders that hold the game, on one shared
 * budget of visits. Steam libraries, program folders and Wine prefixes all lead to the same scan
 * of a parent's subfolders, prefixes by way of their program folders. Identities on disk, kept for
 * one run, stop a folder from being listed twice for the same purpose or reported twice.
 */
#include "locate/GameFolderSearch.h"

#include <algorithm>
#include <unordered_set>

#include "locate/FolderLookup.h"
#include "locate/FolderVisits.h"
#include "locate/GameFolderCheck.h"
#include "locate/SteamLibraries.h"
#include "locate/WinePrefix.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FolderIdentity.h"
#include "platform/PathSeparator.h"

namespace mwp {
namespace {

using FolderIdentities = std::unordered_set<FolderIdentity, FolderIdentityHash>;

// One run of the search: what it has met and found, and its remaining visits.
class GameFolderSearch {
 public:
  explicit GameFolderSearch(size_t maxSearchedFolders) : visits_(maxSearchedFolders) {}

  std::vector<std::string> Run(const InstallPlaces& places) {
    for (const std::string& library : SteamLibraries(places.steamFolders, visits_)) {
      std::string found;
      if (FindFolderBelow(library, "steamapps" MWP_SEP "common" MWP_SEP, found)) {
        SearchGameFoldersIn(found);
      }
      if (places.steamLibrariesHoldProtonPrefixes &&
          FindFolderBelow(library, "steamapps" MWP_SEP "compatdata" MWP_SEP, found)) {
        SearchPrefixesIn(found);
      }
    }
    for (const std::string& folder : places.programFolders) {
      SearchGameFoldersIn(WithTrailingSeparator(folder));
    }
    for (const std::string& prefix : places.winePrefixes) {
      SearchPrefix(WithTrailingSeparator(prefix));
    }
    for (const std::string& folder : places.winePrefixFolders) {
      SearchPrefixesIn(WithTrailingSeparator(folder));
    }
    // The result is moved out and the sets stay filled, so an object is good for one Run.
    return std::move(found_);
  }

 private:
  // The names in `parent`, in order, unless it was listed before for the
  // same purpose (`listed`): a folder named twice costs one listing.
  bool ListOnce(const std::string& parent, FolderIdentities& listed,
                std::vector<std::string>& names) {
    FolderIdentity identity;
    // The identity is recorded before the listing, so a parent that can't be listed is not tried
    // again for the same purpose.
    if (!visits_.Visit() || !QueryFolderIdentity(parent, identity) ||
        !listed.insert(identity).second || !ListFolder(parent, names).ok()) {
      return false;
    }
    std::sort(names.begin(), names.end());
    return true;
  }

  void SearchGameFoldersIn(const std::string& parent) {
    std::vector<std::string> names;
    if (!ListOnce(parent, listedForGames_, names)) return;
    for (const std::string& name : names) {
      // Each name costs a visit, even one that is no folder: a parent with 10 names takes 11
      // visits, counting its own in ListOnce.
      if (!visits_.Visit()) return;
      const std::string folder = parent + name + MWP_SEP;
      FolderIdentity identity;
      if (!QueryFolderIdentity(folder, identity) || games_.count(identity) != 0) continue;
      if (!HoldsTheGame(folder)) continue;
      games_.insert(identity);
      found_.push_back(folder);
    }
  }

  void SearchPrefix(const std::string& prefix) {
    // A prefix met again is counted again, but its program folders are then stopped by
    // listedForGames_.
    if (!visits_.Visit()) return;
    for (const std::string& programs : ProgramFoldersOfWinePrefix(prefix)) {
      SearchGameFoldersIn(programs);
    }
  }

  void SearchPrefixesIn(const std::string& parent) {
    std::vector<std::string> names;
    if (!ListOnce(parent, listedForPrefixes_, names)) return;
    for (const std::string& name : names) {
      // This only looks at the budget; SearchPrefix does the counting, so no prefix is charged
      // twice.
      if (visits_.exhausted()) return;
      SearchPrefix(parent + name + MWP_SEP);
    }
  }

  FolderVisits visits_;
  // Kept apart from listedForPrefixes_, as a folder listed for games may still have to be listed
  // for prefixes.
  FolderIdentities listedForGames_;
  FolderIdentities listedForPrefixes_;
  FolderIdentities games_;
  std::vector<std::string> found_;
};

}  // namespace

std::vector<std::string> FindGameFolders(const InstallPlaces& places, size_t maxSearchedFolders) {
  return GameFolderSearch(maxSearchedFolders).Run(places);
}

}  // namespace mwp
