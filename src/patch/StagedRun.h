#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "base/Status.h"
#include "patch/Backups.h"
#include "patch/CheckedFolder.h"
#include "patch/GameFolderPaths.h"
#include "patch/RunMessages.h"
#include "patch/StagedFiles.h"

namespace mwp {

// The stages that a patch run and an undo share, written once, so that both
// change all or nothing and neither drifts from the other. Execute, under the
// folder's lock, which the caller holds:
// 1. the paths of the game folder, and the operation's first refusals
//    (CheckRequest);
// 2. a swap that was cut off is said, and what interrupted runs left behind
//    is removed;
// 3. the checks of everything that can be known before a change (Check): a
//    refusal leaves the folder as it was;
// 4. the new files staged (Stage): the backups still missing, in
//    new_backups(), and every new game file, in staged_, under a temporary
//    name beside it; what it logs is held (staging_log());
// 5. what the checks left running while the files were staged finished
//    (FinishChecks): a refusal takes the staged files back and is shown as
//    a refusal of the checks, without a line of the staging; otherwise the
//    held lines follow;
// 6. one wait for the disk for all of them;
// 7. the new backups published whole, with the mark of a swap in progress;
//    the game files swapped into place, each replaced file kept under a
//    second name until the last swap has succeeded; the mark removed;
// 8. one report, with the messages held while files were staged.
// A failure in stages 4 to 7 puts back what was swapped and removes the new
// files: the folder is as it was. A run killed during the swap leaves the
// mark, so that the next run, undo or dialog says so; the next run completes
// the folder from the backups.
class StagedRun {
 public:
  virtual ~StagedRun() = default;
  StagedRun(const StagedRun&) = delete;
  StagedRun& operator=(const StagedRun&) = delete;

  // True when every stage succeeded and "Done!" was logged.
  bool Execute();

 protected:
  StagedRun(std::string gameFolder, RunReporter& reporter, const OperationWords& words);

  // Refusals of what was asked, before anything is read; each shows its
  // message and gives false.
  virtual bool CheckRequest() = 0;
  // Fills checked_; the error is the message to show.
  virtual Status Check() = 0;
  virtual Status Stage() = 0;
  // Waits for what Check left running; the error is the message to show,
  // as Check's.
  virtual Status FinishChecks() { return Status::Ok(); }

  NewBackups& new_backups() { return *newBackups_; }
  // Where Stage logs: its lines are held until the checks are finished.
  RunReporter& staging_log() { return stagingLog_; }

  const std::string game_;
  RunReporter& reporter_;
  GameFolderPaths paths_;
  CheckedFolder checked_;
  StagedFiles staged_;
  // Messages for the user that arose while files were staged.
  std::vector<std::string> heldMessages_;
  // What the operation did, logged before "Done!".
  std::vector<std::string> doneLines_;

 private:
  NewBackups::Before BackupFolderBefore() const;
  Status Publish(PublishOutcome& outcome);
  bool Report(const Status& status, const PublishOutcome& outcome);

  // The lines of a RunReporter held in order, for another; its messages
  // join `messages`, which the report shows.
  class HeldLines : public RunReporter {
   public:
    explicit HeldLines(std::vector<std::string>& messages) : messages_(messages) {}
    void Log(const std::string& line) override { lines_.push_back({line, false}); }
    void ShowMessage(const std::string& message) override { messages_.push_back(message); }
    void Note(const std::string& line) override { lines_.push_back({line, true}); }
    // Gives the lines to `reporter` and forgets them.
    void PassOn(RunReporter& reporter);
    void Forget() { lines_.clear(); }

   private:
    struct Line {
      std::string text;
      bool note;
    };
    std::vector<Line> lines_;
    std::vector<std::string>& messages_;
  };

  // Refuses the operation after the checks, with `refusal`: what was staged
  // goes, and nothing else is said.
  bool RefuseAfterChecks(const Status& refusal);

  const OperationWords& words_;
  HeldLines stagingLog_{heldMessages_};
  std::unique_ptr<NewBackups> newBackups_;
  bool cutOffSwap_ = false;  // the mark of a swap was there before this run
};

}  // namespace mwp
