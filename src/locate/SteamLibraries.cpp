/*
 * Expands the Steam folders into the libraries they know, one level deep: the list inside a listed
 * library is read only if that library is itself among the Steam folders. Two sets of identities
 * answer separate questions, whether a folder was reported and whether its list was read.
 */
#include "locate/SteamLibraries.h"

#include <unordered_set>

#include "locate/LibraryFoldersVdf.h"
#include "platform/FilePaths.h"
#include "platform/FolderIdentity.h"
#include "platform/NameLookup.h"
#include "platform/PathSeparator.h"

namespace mwp {
namespace {

using FolderIdentities = std::unordered_set<FolderIdentity, FolderIdentityHash>;

// True, the first time only, for an existing folder.
bool FirstVisit(const std::string& folder, FolderIdentities& met) {
  FolderIdentity identity;
  // A folder whose identity can't be had never enters the set.
  return QueryFolderIdentity(folder, identity) && met.insert(identity).second;
}

std::vector<std::string> ListedLibraries(const std::string& steamFolder) {
  std::string list;
  if (!FindAsTheGameDoes(steamFolder, "steamapps" MWP_SEP "libraryfolders.vdf", list).ok()) {
    return {};
  }
  return LibraryFoldersInFile(list);
}

}  // namespace

std::vector<std::string> SteamLibraries(const std::vector<std::string>& steamFolders,
                                        FolderVisits& visits) {
  std::vector<std::string> libraries;
  FolderIdentities librariesMet;
  // A Steam folder that another one lists as its library still has its own list to read.
  FolderIdentities steamFoldersRead;
  for (const std::string& steam : steamFolders) {
    // Once the budget is spent, each further Steam folder is passed over here without touching the
    // disk.
    if (!visits.Visit() || !FirstVisit(steam, steamFoldersRead)) continue;
    if (FirstVisit(steam, librariesMet)) libraries.push_back(WithTrailingSeparator(steam));
    for (const std::string& listed : ListedLibraries(steam)) {
      if (!visits.Visit()) break;
      const std::string library = WithTrailingSeparator(listed);
      if (FirstVisit(library, librariesMet)) libraries.push_back(library);
    }
  }
  return libraries;
}

}  // namespace mwp
