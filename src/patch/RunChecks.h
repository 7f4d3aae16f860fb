#pragma once

#include <string>

#include "patch/GameFiles.h"
#include "platform/Status.h"

namespace mwp {

// Whether the file at `path` can serve as the pristine copy that every run
// starts from: readable in full and a whole file of its kind. The error names
// the file and what is wrong with it.
Status CheckPristineCopy(const std::string& path, GameFileKind kind);

// Everything a run can learn before it changes anything, so that a run that
// would fail half-way is refused with the folder untouched:
// - each file of the backup set that will serve as a pristine copy (its
//   backup, or the game's own file where the backup is still to be made) is a
//   whole file of its kind, and no backup is the very file it backs up;
// - the files the run starts from are there;
// - every game file the run replaces can be written, and the configuration
//   file is no folder.
// The error is the message to show.
Status CheckGameFolderBeforeChanges(const std::string& gameFolder);

// The same for putting the backups back: each backup present is a whole file
// of its kind and not the game file itself, and each game file it will
// replace can be written.
Status CheckBackupsBeforeRestore(const std::string& gameFolder);

}  // namespace mwp
