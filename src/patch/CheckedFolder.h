#pragma once

// What the checks before a run or an undo learned of the game folder, for
// the steps after them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Sha256.h"
#include "patch/BackupRecord.h"
#include "patch/GameFiles.h"
#include "platform/FilePaths.h"

namespace mwp {

// What the checks learned of one file of the backup set, for the steps after
// them.
struct CheckedFile {
  // Where the game's own version of the file is.
  enum class Pristine {
    kInBackup,      // its backup, proven against the record
    kInGameFolder,  // the game file itself, still to be backed up
    kNone,          // the game had no such file
  };

  const GameFile* file = nullptr;
  std::string game;    // its path in the game folder
  std::string backup;  // the path of its backup
  PathKind gameKind = PathKind::kMissing;
  bool gameExists = false;  // a file is there (not a folder, a pipe or a device)
  Pristine pristine = Pristine::kNone;
  // The game file is its backup under a second name, as a run cut off during
  // its swap leaves it (CheckedFolder::swapCutOff).
  bool sharesBackup = false;
  std::vector<uint8_t> bytes;  // the pristine copy, read once (empty for kNone)
  // The SHA-256 of `bytes`, where the checks needed it: hashed once a run.
  std::optional<Sha256Digest> digest;
};

// Windows' copy of the configuration, saved by an earlier run, whose file (or
// whole folder) has gone since, with a profile cleaned or another account:
// no error, and nothing to write there.
bool IsGoneFromVirtualStore(const CheckedFile& checked);
// What the checks learned of a game folder.
struct CheckedFolder {
  std::string backupFolder;  // ends in a separator
  bool backupFolderExists = false;
  // The mark of a swap that was cut off is in the backup folder: a game file
  // that the swap did not reach may still be its own backup under a second
  // name, as the run made it.
  bool swapCutOff = false;
  std::string recordPath;
  // The record as it must be once the missing backups are made; `recordChanged`
  // when that differs from the file (or there is no file yet).
  BackupRecord record;
  bool recordChanged = false;
  std::vector<CheckedFile> files;  // in the order of kBackupSet

  // The file of that name, which the checks recorded: every file of
  // kBackupSet but Windows' copy of the configuration.
  const CheckedFile& Of(const char* name) const;
};

}  // namespace mwp
