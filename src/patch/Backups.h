#pragma once

#include <string>

#include "base/Status.h"

namespace mwp {

// The game files that a run rewrites are saved once into the flat folder
// "Backup/" of the game folder and never refreshed, so that every run can start
// again from the game's own files. A backup is complete or absent: it is copied
// under a temporary name and renamed into place.

// Creates the backup folder `backupFolder` (which ends in a separator) when it
// is missing. The error reads "Can't create directory: <backupFolder>" and
// gives the reason.
Status EnsureBackupFolder(const std::string& backupFolder);

}  // namespace mwp
