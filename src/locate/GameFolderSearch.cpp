#include "locate/GameFolderSearch.h"

#include <algorithm>

#include "locate/GameFolderCheck.h"
#include "locate/LibraryFoldersVdf.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/PathSeparator.h"

namespace mwp {
namespace {

// Folders kept once each by what they are on disk, not by how they are
// spelt, so that a link or a second spelling of a kept folder is turned away.
class DistinctFolders {
 public:
  // False, keeping nothing, when `folder` is one already kept.
  bool Keep(const std::string& folder) {
    for (const std::string& kept : folders_) {
      bool same = false;
      if (IsSameFile(kept, folder, same).ok() && same) return false;
    }
    folders_.push_back(folder);
    return true;
  }
  const std::vector<std::string>& folders() const { return folders_; }

 private:
  std::vector<std::string> folders_;
};

// Every existing library of the Steam folders, the Steam folders' own first.
std::vector<std::string> SteamLibraries(const std::vector<std::string>& steamFolders) {
  DistinctFolders libraries;
  for (const std::string& steam : steamFolders) {
    if (!DirExists(steam)) continue;
    libraries.Keep(steam);
    const std::vector<std::string> listed =
        LibraryFoldersInFile(steam + "steamapps" MWP_SEP "libraryfolders.vdf");
    for (const std::string& library : listed) {
      if (DirExists(library)) libraries.Keep(WithTrailingSeparator(library));
    }
  }
  return libraries.folders();
}

// The subfolders of `parent` that hold the game, by name; none when it can't
// be listed.
void KeepGameFoldersIn(const std::string& parent, DistinctFolders& games) {
  std::vector<std::string> names;
  if (!ListFolder(parent, names).ok()) return;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string folder = parent + name + MWP_SEP;
    if (DirExists(folder) && HoldsTheGame(folder)) games.Keep(folder);
  }
}

}  // namespace

std::vector<std::string> FindGameFolders(const InstallPlaces& places) {
  std::vector<std::string> parents;
  for (const std::string& library : SteamLibraries(places.steamFolders)) {
    parents.push_back(library + "steamapps" MWP_SEP "common" MWP_SEP);
  }
  for (const std::string& folder : places.programFolders) {
    parents.push_back(WithTrailingSeparator(folder));
  }
  DistinctFolders games;
  for (const std::string& parent : parents) KeepGameFoldersIn(parent, games);
  return games.folders();
}

}  // namespace mwp
