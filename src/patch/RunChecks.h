#pragma once

#include <string>
#include <vector>

#include "base/Status.h"
#include "patch/CheckedFolder.h"
#include "patch/GameFolderPaths.h"
#include "patch/PristineCopies.h"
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
// The error is the message to show. The digests are left in `pending`, so
// that they are taken while the run stages its files: the checks are whole
// once it is settled, and a mismatch is a refusal to show as this one's
// (Refusal with Retry::kPressApply).
Status CheckGameFolderBeforeChanges(const GameFolderPaths& paths, CheckedFolder& folder,
                                    PendingDigests& pending);

// The same for putting the backups back: the record and the backups agree,
// each backup present is a whole file of its kind, and each game file that is
// replaced or removed can be.
Status CheckBackupsBeforeRestore(const GameFolderPaths& paths, CheckedFolder& folder);

}  // namespace mwp
