#pragma once

// Whether a run or an undo can make its changes: each file it replaces can be
// replaced, and each folder it writes into lets it create and remove files.

#include <set>
#include <string>

#include "base/Status.h"
#include "patch/CheckedFolder.h"
#include "platform/FileReplacement.h"

namespace mwp {

// Whether `path` can be replaced, the new file taking its read-only mark as
// `mark` says; a file that another program holds is named `shown`, as the
// player knows it.
Status CheckReplaceableFile(const std::string& path, ReadOnlyMark mark, const std::string& shown);

// The same for a game file, which the run or the undo replaces or removes.
Status CheckReplaceableGameFile(const CheckedFile& checked);

// Whether files can be created and removed in each of `folders`.
Status CheckFolders(const std::set<std::string>& folders);

}  // namespace mwp
