#pragma once

// What a player meets in a folder that Windows protects, such as Program
// Files: the copies that Windows keeps of an old program's writes there, and
// the way out of a refusal. Elsewhere there are none.
//
//   VirtualStorePath   where Windows keeps its copy of a file
//   AccessDeniedHint   what to add to a refusal for denied access

#include <string>

namespace mwp {

// Where Windows keeps its own copy of the file `path` for an old program that
// writes under a protected folder such as Program Files (the virtualization
// of its writes): the player's %LOCALAPPDATA%\VirtualStore followed by the
// path of the file's folder as the system itself knows it (after links and
// second drive letters, every spelling of the folder giving the same path)
// without its drive. Such a program reads that copy from then on. "" on other
// systems, and for a folder on no drive letter (a network share).
std::string VirtualStorePath(const std::string& path);

// What to add to a refusal for access the system denied: on Windows, the
// usual way out of a protected folder; elsewhere nothing.
std::string AccessDeniedHint();

}  // namespace mwp
