#include "patch/PatchRun.h"

#include "exepatch/ExePatcher.h"
#include "patch/Backups.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/GameFolderLock.h"
#include "patch/RunChecks.h"
#include "patch/StagedFiles.h"
#include "patch/TargetResolution.h"
#include "platform/Files.h"
#include "widen/BackgroundWidener.h"
#include "widen/HudImageWidener.h"
#include "widen/HudLayoutText.h"

namespace mwp {
namespace {

// One run works in three stages, so that it changes all or nothing:
// 1. checks, under the folder's lock, of everything that can be known before
//    a change (a refusal leaves the folder as it was);
// 2. the backups that are still missing, each complete or absent;
// 3. every new game file written under a temporary name beside its game file,
//    and only when all are complete, renamed into place one after another.
// A failure in stage 3 before the renames removes the temporaries and leaves
// every game file as it was. A run killed during the renames leaves a folder
// that the next run completes from the backups.
class Run {
 public:
  Run(const PatchRequest& request, RunReporter& reporter)
      : request_(request),
        reporter_(reporter),
        game_(request.gameFolder),
        backup_(request.gameFolder + kBackupFolderName) {}

  bool Execute();

 private:
  // Reports a failed step; the run ends.
  bool Fail(const Status& status) {
    reporter_.ShowMessage(status.message());
    return false;
  }
  bool CheckRequest();
  bool MakeBackups();
  bool StageResources();
  bool StageHudImages();
  bool StageBackgrounds();
  bool StageConfigAndExecutable();

  const PatchRequest& request_;
  RunReporter& reporter_;
  const std::string game_;
  const std::string backup_;
  TargetResolution target_;
  FolderLock lock_;
  StagedFiles staged_;
};

bool Run::Execute() {
  if (!LockGameFolder(lock_, game_, reporter_)) return false;
  if (!CheckRequest()) return false;
  RemoveLeftoverTemporaries(game_);
  Status status = CheckGameFolderBeforeChanges(game_);
  if (!status.ok()) return Fail(status);
  if (!MakeBackups()) return false;

  reporter_.Log("Patching resources...\n");
  if (!StageResources()) return false;
  if (!StageConfigAndExecutable()) return false;

  // The game's reader would keep the old size of a read-only file; the mark
  // goes, and is not set again.
  const std::string config = game_ + kConfigName;
  if (FileExists(config)) {
    status = ClearReadOnlyMark(config);
    if (!status.ok()) return Fail(status);
  }
  status = staged_.PublishAll();
  if (!status.ok()) {
    return Fail(Status::Error(status.message() +
                              "\nThe game folder is half converted; run the tool again."));
  }
  reporter_.Log("Done!\n");
  return true;
}

bool Run::CheckRequest() {
  if (FileExists(game_ + kArchiveName)) {
    reporter_.ShowMessage("Error! File data.dat must be extracted and renamed/deleted!");
    return false;
  }
  if (!request_.hasSelection) {
    reporter_.ShowMessage("Error!  Resolution doesn't selected!");
    return false;
  }
  if (!ParseTargetResolution(request_.selectedEntry, target_)) {
    reporter_.ShowMessage("Error! Unsupported resolution: " + request_.selectedEntry);
    return false;
  }
  if (!FileExists(game_ + kExecutableName)) {
    reporter_.ShowMessage("Error! Morvessan.exe not found!");
    return false;
  }
  return true;
}

bool Run::MakeBackups() {
  Status status = EnsureBackupFolder(game_);
  if (!status.ok()) return Fail(status);
  for (const GameFile& file : kBackupSet) {
    status = BackupIfMissing(GamePath(game_, file), BackupPath(game_, file));
    if (!status.ok()) return Fail(status);
  }
  return true;
}

bool Run::StageResources() {
  for (const char* name : {kHudLayoutText, kHudLayoutTextWithoutLion}) {
    AtomicFileWriter& writer = staged_.Add(game_ + kHudLayoutFolder + name);
    Status status = StageContents(StandAloneFrameText.data(), StandAloneFrameText.size(), writer);
    if (!status.ok()) return Fail(status);
  }
  return StageHudImages() && StageBackgrounds();
}

bool Run::StageHudImages() {
  for (const char* name : {kHudTextWindowTop, kHudTextWindowBottom}) {
    const std::string source = backup_ + name;
    AtomicFileWriter& writer = staged_.Add(game_ + kHudTextWindowFolder + name);
    const WidenOutcome outcome = WidenHudImage(source, writer, target_.width, reporter_);
    if (outcome == WidenOutcome::kFailed) return false;
    if (!writer.finished()) {
      // At the game's own width, or for an image of another type, the game
      // keeps its own image; an earlier, wider run may have left a widened one.
      Status status = CopyIntoWriter(source, writer);
      if (!status.ok()) return Fail(status);
    }
    if (std::string(name) == kHudTextWindowBottom) {
      Status status = NamingDestination(
          SetBottomWindowPosition(writer.temporaryPath(), target_.height), writer);
      if (!status.ok()) return Fail(status);
    }
  }
  return true;
}

bool Run::StageBackgrounds() {
  for (const char* name : kBackgroundNames) {
    const std::string source = backup_ + name;
    AtomicFileWriter& writer = staged_.Add(game_ + kBackgroundFolder + name);
    const WidenOutcome outcome =
        WidenBackground(source, writer, target_.width, target_.height, reporter_);
    if (outcome == WidenOutcome::kFailed) return false;
    if (!writer.finished()) {
      // Not widened: the game keeps its own background, as at its own width.
      Status status = CopyIntoWriter(source, writer);
      if (!status.ok()) return Fail(status);
    }
  }
  return true;
}

bool Run::StageConfigAndExecutable() {
  const std::string config = game_ + kConfigName;
  Status status = StageGameConfig(config, target_.width, target_.height,
                                  staged_.Add(config, Durability::kSynced));
  if (!status.ok()) return Fail(status);

  reporter_.Log("Patching EXE...\n");
  // Every run patches the pristine executable again; the patching forces the
  // new file to disk.
  AtomicFileWriter& exe = staged_.Add(game_ + kExecutableName);
  status = CopyIntoWriter(backup_ + kExecutableName, exe);
  if (status.ok()) {
    status = NamingDestination(
        PatchExecutable(exe.temporaryPath(), target_.width, target_.height, request_.fullscreen),
        exe);
  }
  if (!status.ok()) return Fail(status);
  return true;
}

}  // namespace

bool RunPatch(const PatchRequest& request, RunReporter& reporter) {
  Run run(request, reporter);
  return run.Execute();
}

}  // namespace mwp
