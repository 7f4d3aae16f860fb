#pragma once

#include <string>

#include "base/Status.h"
#include "patch/GameFiles.h"

namespace mwp {

// The game files that a run rewrites are saved once into the flat folder
// "Backup/" of the game folder and never refreshed, so that every run can start
// again from the game's own files. A backup is complete or absent: it is copied
// under a temporary name and renamed into place.

// Creates the backup folder when it is missing. The error reads
// "Can't create directory: <game folder>Backup/" and gives the reason.
Status EnsureBackupFolder(const std::string& gameFolder);

// Copies the game file to the backup path unless a backup is there already.
// A missing game file leaves the backup absent (no error): the run decides
// elsewhere whether it needs that file.
Status BackupIfMissing(const std::string& gameFile, const std::string& backupPath);

// Where a game file of the backup set lies, and where its backup does.
std::string GamePath(const std::string& gameFolder, const GameFile& file);
std::string BackupPath(const std::string& gameFolder, const GameFile& file);

}  // namespace mwp
