#include "patch/RestoreRun.h"

#include <vector>

#include "base/ContentFingerprint.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/RunChecks.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "patch/StagedRun.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FolderLock.h"

namespace mwp {
namespace {

// An undo in the stages of StagedRun: the record and the backups agree,
// each backup present is a whole file of its kind, and each game file that is
// put back or removed can be; then every game file's restored version is
// staged, and every removal noted. The backups are only read.
class Restore : public StagedRun {
 public:
  Restore(const std::string& gameFolder, RunReporter& reporter)
      : StagedRun(gameFolder, reporter, kUndoWords) {}

 private:
  bool CheckRequest() override;
  Status Check() override;
  Status Stage() override;
  Status StageGameFiles();
  Status StageGameFile(const CheckedFile& file);
  Status StageFileTheGameHadNot(const CheckedFile& file, const std::string& relative);
};

bool Restore::CheckRequest() {
  if (DirExists(paths_.backupFolder)) return true;
  reporter_.ShowMessage(NoBackupFolderMessage(paths_.backupFolder));
  return false;
}

Status Restore::Check() {
  Status status = CheckBackupsBeforeRestore(paths_, checked_);
  if (!status.ok()) return status;
  for (const CheckedFile& file : checked_.files) {
    if (file.file->kind != GameFileKind::kExecutable || file.bytes.empty()) continue;
    reporter_.Note("Backup of " + std::string(file.file->name) + ": " +
                   ContentFingerprint(file.bytes) + "\n");
  }
  return status;
}

Status Restore::Stage() {
  reporter_.Log("Restoring the original game files...\n");
  return StageGameFiles();
}

Status Restore::StageGameFiles() {
  for (const CheckedFile& file : checked_.files) {
    Status status = StageGameFile(file);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status Restore::StageGameFile(const CheckedFile& file) {
  // As the folder spells it; Windows' copy of the configuration lies outside
  // the game folder.
  const std::string relative =
      file.file->inVirtualStore ? file.game : file.game.substr(game_.size());
  const bool isConfig = file.file->kind == GameFileKind::kConfig;
  const CheckedFile& ownConfig = checked_.Of(kConfigName);
  if (IsGoneFromVirtualStore(file)) {
    doneLines_.push_back(VirtualStoreCopyGoneLine(file.game));
    return Status::Ok();
  }
  if (file.file->inVirtualStore && file.pristine == CheckedFile::Pristine::kNone &&
      file.gameExists && ownConfig.pristine == CheckedFile::Pristine::kInBackup) {
    // A copy that Windows made after the first run: the game's own size is
    // the one its folder's configuration had then.
    doneLines_.push_back("Put back " + relative + ": screen size of " + kBackupFolderName +
                         kConfigName + " put back\n");
    return StageRestoredConfig(file.game, ownConfig.bytes, "", staged_);
  }
  if (file.pristine == CheckedFile::Pristine::kNone) {
    return StageFileTheGameHadNot(file, relative);
  }
  if (isConfig && file.gameExists) {
    doneLines_.push_back("Put back " + relative + ": screen size put back\n");
    // With the mode of its backup, which is the game's own: a read-only
    // mark that the run dropped comes back.
    return StageRestoredConfig(file.game, file.bytes, file.backup, staged_);
  }
  // A configuration that has gone comes back whole.
  doneLines_.push_back("Put back " + relative + "\n");
  NewFileTraits traits;
  if (isConfig) traits.modeFrom = file.backup;
  return staged_.AddContents(file.game, file.bytes.data(), file.bytes.size(), traits);
}

// A file without a backup: one the record lists, the game having had none,
// which the tool made and which goes; or one that stays as it is.
Status Restore::StageFileTheGameHadNot(const CheckedFile& file, const std::string& relative) {
  const bool isConfig = file.file->kind == GameFileKind::kConfig;
  const BackupRecord::Entry* entry = checked_.record.Find(file.file->name);
  if (entry != nullptr && file.gameExists && !file.file->inVirtualStore) {
    bool removed = true;
    Status status = Status::Ok();
    if (isConfig) {
      status = StageConfigWithoutScreenSize(file.game, staged_, removed);
    } else {
      staged_.AddRemoval(file.game);
    }
    doneLines_.push_back(
        (removed ? "Removed " + relative : "Removed the screen size from " + relative) +
        ": the game had none before this tool made it\n");
    return status;
  }
  if (isConfig && file.gameExists) {
    doneLines_.push_back("Put back " + relative + ": no backup, its screen size stays as it is\n");
  }
  return Status::Ok();
}

}  // namespace

bool RunRestore(const std::string& gameFolder, RunReporter& reporter) {
  FolderLock lock;
  if (!LockGameFolder(lock, gameFolder, reporter)) return false;
  Restore restore(gameFolder, reporter);
  return restore.Execute();
}

}  // namespace mwp
