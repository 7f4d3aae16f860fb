/*
 * Runs a name lookup, then a query of the path's kind.
 */
#include "locate/GameFolderCheck.h"

#include "patch/GameFiles.h"
#include "platform/FilePaths.h"
#include "platform/NameLookup.h"

namespace mwp {

bool HoldsTheGame(const std::string& folder) {
  std::string executable;
  if (!FindAsTheGameDoes(folder, kExecutableName, executable).ok()) return false;
  // A folder that bears the executable's name is refused here.
  PathKind kind = PathKind::kMissing;
  return QueryPathKind(executable, kind).ok() && kind == PathKind::kFile;
}

}  // namespace mwp
