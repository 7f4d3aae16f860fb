#include "patch/RestoreRun.h"

#include <vector>

#include "base/ContentFingerprint.h"
#include "patch/GameFileKinds.h"
#include "patch/GameFiles.h"
#include "patch/RunChecks.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "patch/StagedRun.h"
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
                   ContentFingerprint(file.bytes, file.digest) + "\n");
  }
  return status;
}

Status Restore::Stage() {
  reporter_.Log("Restoring the original game files...\n");
  return StageGameFiles();
}

// Each game file's undo by the rules of its kind.
Status Restore::StageGameFiles() {
  UndoStaging undo{game_, checked_, staged_, doneLines_};
  for (const CheckedFile& file : checked_.files) {
    Status status = RulesFor(file.file->kind).undo(undo, file);
    if (!status.ok()) return status;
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
