// POSIX half of ProtectedFolders.h: no system here keeps copies of a
// program's writes, or has a protected folder to point a player out of.
//
//   VirtualStorePath, AccessDeniedHint

#include "platform/ProtectedFolders.h"

namespace mwp {

std::string VirtualStorePath(const std::string&) { return ""; }

std::string AccessDeniedHint() { return ""; }

}  // namespace mwp
