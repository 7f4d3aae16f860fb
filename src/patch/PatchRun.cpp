#include "patch/PatchRun.h"

#include <utility>

#include "base/ContentFingerprint.h"
#include "patch/GameFileKinds.h"
#include "patch/GameFiles.h"
#include "patch/RunChecks.h"
#include "patch/RunMessages.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "patch/StagedRun.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FileReplacement.h"
#include "platform/FolderLock.h"

namespace mwp {
namespace {

// The game's own archive must be unpacked for the game to read the files that
// the run converts.
bool CheckArchiveExtracted(const GameFolderPaths& paths, RunReporter& reporter) {
  if (!FileExists(paths.archive)) return true;
  reporter.ShowMessage(ArchiveNotExtractedMessage(FileNameOf(paths.archive)));
  return false;
}

// A patch run in the stages of StagedRun: the game files staged from their
// pristine copies, proven by the checks, and the backups still missing
// written from the same bytes. The digests of the pristine copies are taken
// on a second thread while the files are staged.
class Run : public StagedRun {
 public:
  Run(const PatchRequest& request, RunReporter& reporter)
      : StagedRun(request.gameFolder, reporter, kPatchRunWords), request_(request) {}

 private:
  bool CheckRequest() override;
  Status Check() override;
  Status Stage() override;
  Status FinishChecks() override;
  Status StageBackups();
  Status StageRecord();
  Status StageGameFiles();

  const PatchRequest& request_;
  TargetResolution target_;
  // After checked_, whose bytes it hashes, so that it goes first.
  PendingDigests pending_;
};

bool Run::CheckRequest() {
  if (!CheckArchiveExtracted(paths_, reporter_)) return false;
  target_ = request_.size;
  const std::string& exe = paths_.Of(kExecutableName).game;
  if (DirExists(exe)) {
    reporter_.ShowMessage(ExecutableIsAFolderMessage(exe));
    return false;
  }
  if (!FileExists(exe)) {
    reporter_.ShowMessage(kGameNotFoundMessage);
    reporter_.Log(GameFolderSearchedLine(game_));
    return false;
  }
  return true;
}

Status Run::Check() { return CheckGameFolderBeforeChanges(paths_, checked_, pending_); }

Status Run::FinishChecks() {
  Status status = pending_.Settle(checked_);
  if (!status.ok()) return Refusal(status, Retry::kPressApply);
  reporter_.Note(
      std::string("Pristine ") + kExecutableName + ": " +
      ContentFingerprint(checked_.Of(kExecutableName).bytes, checked_.Of(kExecutableName).digest) +
      "\n");
  return status;
}

// The record, which the digests complete, is staged last where it goes with
// the new backups, so that they are taken while the game files are staged.
Status Run::Stage() {
  const bool recordWithTheBackups = new_backups().InNewFolder();
  Status status = StageBackups();
  if (status.ok() && !recordWithTheBackups) status = StageRecord();
  if (status.ok()) status = StageGameFiles();
  if (status.ok() && recordWithTheBackups) status = StageRecord();
  return status;
}

// The backups still missing, made from the files that the checks read and
// proved, each keeping its game file's mode: the game file itself under a
// second name where it may be, else copied from it, so that the bytes pass
// through the kernel only. A game file marked read-only is copied: the swap
// lifts the mark of the file it replaces on Windows, and taking a backup
// back lifts the backup's, which with one file would be the other's too.
// A game file that is its backup is replaced whatever it holds, so that the
// swap parts the two.
Status Run::StageBackups() {
  for (const CheckedFile& file : checked_.files) {
    bool share = false;
    if (file.pristine == CheckedFile::Pristine::kInGameFolder) {
      bool readOnly = true;
      share = BackupMayShareTheFile(*file.file) && IsMarkedReadOnly(file.game, readOnly).ok() &&
              !readOnly;
      Status status = new_backups().AddBackupOf(
          FileNameOf(file.backup), file.game, file.bytes, file.game,
          share ? NewBackups::Made::kSecondName : NewBackups::Made::kCopy);
      if (!status.ok()) return status;
    }
    if (share || file.sharesBackup) staged_.ReplaceEvenIfUnchanged(file.game);
  }
  return Status::Ok();
}

// The record that vouches for the backups. A mismatch of the digests ends the
// staging; FinishChecks refuses the run with it.
Status Run::StageRecord() {
  if (!checked_.recordChanged) return Status::Ok();
  Status status = pending_.Settle(checked_);
  if (!status.ok()) return status;
  const std::string text = checked_.record.Format();
  const std::vector<uint8_t> record(text.begin(), text.end());
  if (new_backups().InNewFolder()) {
    return new_backups().Add(FileNameOf(checked_.recordPath), record);
  }
  // Swapped first of the game files, after the backups it vouches for are
  // published, so that it never lists one that is not there.
  return staged_.AddContents(checked_.recordPath, record.data(), record.size());
}

// Each game file staged by the rules of its kind, the kinds in the run's
// order.
Status Run::StageGameFiles() {
  staging_log().Log("Patching resources...\n");
  RunStaging run{target_, request_.fullscreen, checked_, staged_, staging_log(), heldMessages_};
  for (GameFileKind kind : kRunStagingOrder) {
    const GameFileRules& rules = RulesFor(kind);
    if (rules.stage == nullptr) continue;
    for (const CheckedFile& file : checked_.files) {
      if (file.file->kind != kind) continue;
      Status status = rules.stage(run, file);
      if (!status.ok()) return status;
    }
  }
  return Status::Ok();
}

}  // namespace

bool RunPatch(const PatchRequest& request, RunReporter& reporter) {
  FolderLock lock;
  if (!LockGameFolder(lock, request.gameFolder, reporter)) return false;
  return RunPatchUnderLock(request, reporter);
}

bool RunPatchUnderLock(const PatchRequest& request, RunReporter& reporter) {
  Run run(request, reporter);
  return run.Execute();
}

bool CheckFolderBeforeTheSize(const std::string& gameFolder, RunReporter& reporter) {
  GameFolderPaths paths;
  return FindPathsOfGameFolder(gameFolder, paths, reporter) &&
         CheckArchiveExtracted(paths, reporter);
}

}  // namespace mwp
