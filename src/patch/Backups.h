#pragma once

#include <string>

#include "platform/RunReporter.h"
#include "platform/Status.h"

namespace mwp {

// The game files that a run rewrites are saved once into the flat folder
// "Backup/" of the game folder and never refreshed, so that every run can start
// again from the game's own files. A backup is complete or absent: it is copied
// under a temporary name and renamed into place.

// Creates the backup folder when it is missing. On failure shows
// "Can't create directory: <game folder>Backup/" and returns false.
bool EnsureBackupFolder(const std::string& gameFolder, RunReporter& reporter);

// Copies the game file to the backup path unless a backup is there already.
// A missing game file leaves the backup absent (no error): the run decides
// elsewhere whether it needs that file.
Status BackupIfMissing(const std::string& gameFile, const std::string& backupPath);

// Copies the backup over the game file when the backup exists; otherwise
// saves the game file as the backup.
Status RestoreOrBackup(const std::string& gameFile, const std::string& backupPath);

// Puts the pristine executable back over the game's one.
Status RestoreExecutable(const std::string& gameFolder);

}  // namespace mwp
