/*
 * Resolves the relative path first, then tests the result, so a plain file gives false.
 */
#include "locate/FolderLookup.h"

#include "platform/FilePaths.h"
#include "platform/NameLookup.h"

namespace mwp {

bool FindFolderBelow(const std::string& folder, const std::string& relative, std::string& found) {
  return FindAsTheGameDoes(folder, relative, found).ok() && DirExists(found);
}

}  // namespace mwp
