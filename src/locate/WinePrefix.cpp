/*
 * Finds the prefix's drive_c, directly or inside pfx, then looks in it for a fixed list of program
 * folders.
 */
#include "locate/WinePrefix.h"

#include "locate/FolderLookup.h"
#include "platform/PathSeparator.h"

namespace mwp {

std::vector<std::string> ProgramFoldersOfWinePrefix(const std::string& prefix) {
  std::vector<std::string> folders;
  std::string driveC;
  if (!FindFolderBelow(prefix, "drive_c" MWP_SEP, driveC) &&
      !FindFolderBelow(prefix, "pfx" MWP_SEP "drive_c" MWP_SEP, driveC)) {
    // A prefix without a drive_c in either place gives an empty list, not an error.
    return folders;
  }
  for (const char* programs :
       {"Program Files (x86)" MWP_SEP, "Program Files" MWP_SEP, "GOG Games" MWP_SEP}) {
    std::string found;
    if (FindFolderBelow(driveC, programs, found)) folders.push_back(found);
  }
  return folders;
}

}  // namespace mwp
