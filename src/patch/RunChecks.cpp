#include "patch/RunChecks.h"

#include <set>

#include "patch/PristineCopies.h"
#include "patch/RunPreparation.h"
#include "patch/WritabilityChecks.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"

namespace mwp {

namespace {

// Looks up the backup folder and reads the record of the backups; `recordFound`
// is false for a folder without one.
Status PrepareFolder(const GameFolderPaths& paths, CheckedFolder& folder, bool& recordFound) {
  folder = CheckedFolder{};
  folder.backupFolder = paths.backupFolder;
  folder.recordPath = paths.record;
  // With its trailing separator the path of a plain file would count as missing.
  const std::string name = folder.backupFolder.substr(0, folder.backupFolder.size() - 1);
  PathKind kind = PathKind::kMissing;
  Status status = QueryPathKind(name, kind);
  if (!status.ok()) return status;
  if (kind != PathKind::kMissing && kind != PathKind::kFolder) {
    return Status::Error(StatusKind::kIo, "Can't create directory: " + folder.backupFolder +
                                              " (a file of that name is in the way)");
  }
  folder.backupFolderExists = kind == PathKind::kFolder;
  folder.swapCutOff = folder.backupFolderExists && HoldsCutOffSwap(paths);
  return ReadRecord(folder, recordFound);
}

// Every refusal after the pristine copies waits for their digests
// (PendingDigests::SettledBefore).
Status CheckBeforeChanges(const GameFolderPaths& paths, CheckedFolder& folder,
                          PendingDigests& pending) {
  bool found = false;
  Status status = PrepareFolder(paths, folder, found);
  if (!status.ok()) return status;
  if (!found) folder.recordChanged = true;
  for (const GameFolderPaths::Pair& pair : paths.files) {
    status = CheckPristineForRun(pair, folder, pending);
    if (!status.ok()) return status;
  }

  std::set<std::string> folders = {paths.gameFolder};
  bool backupsToMake = folder.recordChanged;
  for (const CheckedFile& checked : folder.files) {
    backupsToMake = backupsToMake || checked.pristine == CheckedFile::Pristine::kInGameFolder;
    // The undo puts back every file that has a backup, those the run leaves
    // as they are too: what it will need is checked now, so that no run
    // leaves a folder that its undo refuses.
    const bool undoPutsBack = checked.pristine != CheckedFile::Pristine::kNone;
    if (!(checked.file->replacedByEveryRun || undoPutsBack) || IsGoneFromVirtualStore(checked)) {
      continue;
    }
    folders.insert(FolderOf(checked.game));
    status = pending.SettledBefore(CheckReplaceableGameFile(checked), folder);
    if (!status.ok()) return status;
  }
  if (backupsToMake && !folder.backupFolderExists) {
    // The backup folder is still to be made in the game folder.
    status = CheckFolderWritable(paths.gameFolder);
    if (!status.ok()) {
      return pending.SettledBefore(Status::Error(status.kind(),
                                                 "Can't create directory: " + folder.backupFolder +
                                                     " (" + status.reason() + ")",
                                                 status.reason()),
                                   folder);
    }
  }
  if (backupsToMake && folder.backupFolderExists) folders.insert(folder.backupFolder);
  // The record is rewritten by a rename over it, as a game file is replaced.
  if (folder.recordChanged && FileExists(folder.recordPath)) {
    status = pending.SettledBefore(
        CheckReplaceableFile(folder.recordPath, ReadOnlyMark::kCarried,
                             std::string(kBackupFolderName) + kBackupRecordName),
        folder);
    if (!status.ok()) return status;
  }
  return pending.SettledBefore(CheckFolders(folders), folder);
}

Status CheckBeforeRestore(const GameFolderPaths& paths, CheckedFolder& folder) {
  bool found = false;
  Status status = PrepareFolder(paths, folder, found);
  if (!status.ok()) return status;
  std::set<std::string> folders;
  PendingDigests pending;
  for (const GameFolderPaths::Pair& pair : paths.files) {
    const size_t before = folder.files.size();
    status = CheckPristineForUndo(pair, folder, pending);
    if (!status.ok()) return status;
    if (folder.files.size() == before) continue;
    const CheckedFile& checked = folder.files.back();
    // Put back from its backup, or removed when the game had none and the
    // tool made it.
    const bool touched = checked.pristine == CheckedFile::Pristine::kInBackup ||
                         (checked.gameExists && folder.record.Find(pair.file->name) != nullptr);
    if (!touched || IsGoneFromVirtualStore(checked)) continue;
    folders.insert(FolderOf(checked.game));
    status = pending.SettledBefore(CheckReplaceableGameFile(checked), folder);
    if (!status.ok()) return status;
  }
  status = pending.Settle(folder);
  if (!status.ok()) return status;
  return CheckFolders(folders);
}

}  // namespace

Status CheckGameFolderBeforeChanges(const GameFolderPaths& paths, CheckedFolder& folder,
                                    PendingDigests& pending) {
  Status status = CheckBeforeChanges(paths, folder, pending);
  return status.ok() ? status : Refusal(status, Retry::kPressApply);
}

Status CheckBackupsBeforeRestore(const GameFolderPaths& paths, CheckedFolder& folder) {
  Status status = CheckBeforeRestore(paths, folder);
  return status.ok() ? status : Refusal(status, Retry::kRunTheUndo);
}

}  // namespace mwp
