#pragma once

#include <string>
#include <vector>

#include "base/Status.h"
#include "patch/CheckedFolder.h"
#include "patch/GameFolderPaths.h"
#include "patch/RunMessages.h"

namespace mwp {

// Everything a patch run can learn before it changes anything, so that a run
// that would fail half-way is refused with the folder untouched:
// - the record of the backups reads, and every backup it lists is there, with
//   the length and digest it lists; a game file it lists as absent is never
//   taken for the game's own;
// - each file that will serve as a pristine copy (its backup, or the game's
//   own file where the backup is still to be made) is a whole file of its
//   kind; the executable is the game's, and not one this tool converted;
// - no game file or backup is a pipe, a device, a folder or the very file of
//   the other;
// - the files the run starts from are there;
// - every game file the run replaces, or its undo puts back, can be written
//   and replaced, and every folder either writes into lets it create and
//   remove files.
// The error is the message to show.
Status CheckGameFolderBeforeChanges(const GameFolderPaths& paths, CheckedFolder& folder);

// The same for putting the backups back: the record and the backups agree,
// each backup present is a whole file of its kind, and each game file that is
// replaced or removed can be.
Status CheckBackupsBeforeRestore(const GameFolderPaths& paths, CheckedFolder& folder);

}  // namespace mwp
