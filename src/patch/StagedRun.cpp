#include "patch/StagedRun.h"

#include <utility>

#include "patch/RunPreparation.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"

namespace mwp {

StagedRun::StagedRun(std::string gameFolder, RunReporter& reporter, const OperationWords& words)
    : game_(std::move(gameFolder)), reporter_(reporter), words_(words) {}

bool StagedRun::Execute() {
  if (!FindPathsOfGameFolder(game_, paths_, reporter_)) return false;
  if (!CheckRequest()) return false;
  cutOffSwap_ = HoldsCutOffSwap(paths_);
  if (cutOffSwap_) reporter_.Log(CutOffSwapLine(words_));
  RemoveLeftoverTemporaries(paths_);
  Status checks = Check();
  if (!checks.ok()) return RefuseAfterChecks(checks);
  newBackups_ = std::make_unique<NewBackups>(checked_.backupFolder, BackupFolderBefore());
  new_backups().staged().FlushWith(staged_);
  Status status = Stage();
  checks = FinishChecks();
  if (!checks.ok()) return RefuseAfterChecks(checks);
  stagingLog_.PassOn(reporter_);
  PublishOutcome outcome;
  if (status.ok()) status = Publish(outcome);
  return Report(status, outcome);
}

void StagedRun::HeldLines::PassOn(RunReporter& reporter) {
  for (const Line& line : lines_) {
    if (line.note) {
      reporter.Note(line.text);
    } else {
      reporter.Log(line.text);
    }
  }
  lines_.clear();
}

bool StagedRun::RefuseAfterChecks(const Status& refusal) {
  staged_.DiscardAll();
  if (newBackups_) newBackups_->TakeBack();
  stagingLog_.Forget();
  heldMessages_.clear();
  // A probe of the write checks whose removal failed goes with the other
  // leftovers, if it will go now.
  RemoveLeftoverTemporaries(paths_);
  reporter_.ShowMessage(refusal.message());
  return false;
}

NewBackups::Before StagedRun::BackupFolderBefore() const {
  if (!checked_.backupFolderExists) return NewBackups::Before::kMissing;
  std::vector<std::string> names;
  // A folder that can't be listed is taken to hold files: they are then
  // added one by one, which needs no listing.
  if (!ListFolder(checked_.backupFolder, names).ok() || !names.empty()) {
    return NewBackups::Before::kHoldsFiles;
  }
  return NewBackups::Before::kEmpty;
}

Status StagedRun::Publish(PublishOutcome& outcome) {
  Status status = Status::Ok();
  // A mark left by a swap that was cut off stays until this one completes.
  if (!cutOffSwap_) {
    const std::string text = SwapMarkText();
    status = new_backups().Add(FileNameOf(paths_.swapMark),
                               std::vector<uint8_t>(text.begin(), text.end()));
  }
  // One wait for the disk serves the new backups and the new game files.
  if (status.ok()) status = WaitForDisk({&new_backups().staged(), &staged_});
  if (status.ok()) status = new_backups().Publish();
  if (!status.ok()) return status;
  status = staged_.PublishAll(outcome);
  if (outcome.state != PublishOutcome::State::kComplete) return status;
  Status removed = RemoveFile(paths_.swapMark);
  if (!removed.ok()) outcome.leftovers.push_back(removed);
  return status;
}

// Says once how the operation ended, once nothing of it is left staged.
bool StagedRun::Report(const Status& status, const PublishOutcome& outcome) {
  if (!status.ok() && outcome.state == PublishOutcome::State::kAsItWas) {
    // Everything the operation did is taken back: the folder is as it was.
    staged_.DiscardAll();
    if (newBackups_) newBackups_->TakeBack();
  }
  for (const std::string& message : heldMessages_) reporter_.ShowMessage(message);
  heldMessages_.clear();
  if (status.ok()) {
    for (const std::string& line : doneLines_) reporter_.Log(line);
    for (const Status& leftover : outcome.leftovers) reporter_.Log(LeftoverLine(leftover));
    reporter_.Log(DoneLine(outcome.leftovers.size()));
    return true;
  }
  switch (outcome.state) {
    case PublishOutcome::State::kAsItWas:
      reporter_.ShowMessage(RefusalMessage(status, words_.retry));
      break;
    case PublishOutcome::State::kHalfDone:
      reporter_.ShowMessage(HalfDoneMessage(status, words_.halfDone));
      break;
    case PublishOutcome::State::kComplete:
      reporter_.ShowMessage(HalfDoneMessage(status, words_.notDurable));
      break;
  }
  return false;
}

}  // namespace mwp
