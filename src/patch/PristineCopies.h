#pragma once

// The proof of the pristine copies: each backup against the record, and each
// file that serves as the game's own (its backup, or the game file where no
// backup is made yet) a whole file of its kind and not one this tool
// converted, nor, beside an earlier run's backups, one that may be and whose
// kind can't show it.

#include <string>

#include "base/Status.h"
#include "patch/CheckedFolder.h"
#include "patch/GameFolderPaths.h"

namespace mwp {

// The refusal of `path`, which is of the kind `kind` where a file should be.
Status NoFileStatus(const std::string& path, PathKind kind);

// Reads the record into `folder`; a folder without one (as earlier releases
// left it) has an empty record, and `found` is false.
Status ReadRecord(CheckedFolder& folder, bool& found);

// Reads the backup of the file of `pair`, or where none is listed or present
// the game's own file, as its pristine copy, proves it, and adds what was
// learned to `folder.files`; for a run, the record is completed with what
// the run is to save.
Status CheckPristineForRun(const GameFolderPaths::Pair& pair, CheckedFolder& folder);
// The same for an undo, which saves nothing: a file without a backup is one
// the game did not have, or one that stays as it is.
Status CheckPristineForUndo(const GameFolderPaths::Pair& pair, CheckedFolder& folder);

}  // namespace mwp
