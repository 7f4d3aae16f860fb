#pragma once

#include <string>
#include <vector>

#include "base/Status.h"
#include "patch/BackupRecord.h"
#include "patch/GameFiles.h"
#include "patch/GameFolderPaths.h"
#include "platform/FilePaths.h"

namespace mwp {

// What the user does again once the file that another program held is free.
enum class Retry { kPressApply, kRunTheUndo };

// "Error! <message>. Nothing was changed.": the one voice of every failure
// that leaves the game folder as it was. A message that already starts with
// "Error!" or ends in a stop keeps it, so nothing is said twice. By the
// failure's kind it says what to do: a file in use is to be closed and the
// run or the undo tried again (`retry`), and access denied gets the system's
// way out of a protected folder.
std::string RefusalMessage(const Status& status, Retry retry = Retry::kPressApply);
// A failure that left the folder changed, followed on its own line by
// `whatToDo`.
std::string HalfDoneMessage(const Status& status, const std::string& whatToDo);
// The same refusal as a Status, keeping the kind and the system's reason.
Status Refusal(const Status& status, Retry retry);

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
  std::vector<uint8_t> bytes;  // the pristine copy, read once (empty for kNone)
};

// Windows' copy of the configuration, saved by an earlier run, whose file (or
// whole folder) has gone since, with a profile cleaned or another account:
// no error, and nothing to write there.
bool IsGoneFromVirtualStore(const CheckedFile& checked);
// The log line that says so.
std::string VirtualStoreCopyGoneLine(const std::string& path);

// What the checks learned of a game folder.
struct CheckedFolder {
  std::string backupFolder;  // ends in a separator
  bool backupFolderExists = false;
  std::string recordPath;
  // The record as it must be once the missing backups are made; `recordChanged`
  // when that differs from the file (or there is no file yet).
  BackupRecord record;
  bool recordChanged = false;
  std::vector<CheckedFile> files;  // in the order of kBackupSet

  const CheckedFile& Of(const char* name) const;
};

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
// - every game file the run replaces can be written and replaced, and every
//   folder the run writes into lets it create and remove files.
// The error is the message to show.
Status CheckGameFolderBeforeChanges(const GameFolderPaths& paths, CheckedFolder& folder);

// The same for putting the backups back: the record and the backups agree,
// each backup present is a whole file of its kind, and each game file that is
// replaced or removed can be.
Status CheckBackupsBeforeRestore(const GameFolderPaths& paths, CheckedFolder& folder);

}  // namespace mwp
