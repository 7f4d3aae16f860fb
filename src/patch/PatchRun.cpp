#include "patch/PatchRun.h"

#include <utility>

#include "base/ContentFingerprint.h"
#include "exepatch/ExePatcher.h"
#include "patch/Backups.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/RunChecks.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FolderLock.h"
#include "widen/BackgroundWidener.h"
#include "widen/HudImageWidener.h"
#include "widen/HudLayoutText.h"
#include "widen/WidenOutcome.h"

namespace mwp {
namespace {

// The game's own archive must be unpacked for the game to read the files that
// the run converts.
bool CheckArchiveExtracted(const GameFolderPaths& paths, RunReporter& reporter) {
  if (!FileExists(paths.archive)) return true;
  reporter.ShowMessage("Error! File data.dat must be extracted and renamed/deleted!");
  return false;
}

// One run works in three stages, so that it changes all or nothing:
// 1. checks, under the folder's lock, of everything that can be known before
//    a change, the backups proven against their record (a refusal leaves the
//    folder as it was);
// 2. the backups that are still missing, written from the bytes that the
//    checks read and proved, and published, each complete or absent, before
//    any game file is swapped;
// 3. every new game file, and the record when it changed, written under a
//    temporary name beside its destination, and only when all are complete,
//    swapped into place one after another, each replaced file kept under a
//    second name until the last swap has succeeded.
// The new files of stages 2 and 3 go to disk together, with one wait, before
// the first of them is published.
// A failure in stage 2 or 3, a failed swap included, puts back what was
// swapped and removes the temporaries and the backups that this run made:
// the folder is as it was. A run killed during the swaps leaves a folder
// that the next run completes from the backups.
// Nothing of the run is left staged while the user reads a message: those
// that arise while files are staged wait until the files are swapped or
// discarded, and are then shown in the order they arose.
class Run {
 public:
  Run(const PatchRequest& request, RunReporter& reporter)
      : request_(request), reporter_(reporter), game_(request.gameFolder) {}

  bool Execute();

 private:
  bool Report(const Status& status, bool undone);
  void RemoveNewBackups();
  bool CheckRequest();
  Status StageBackups();
  Status StageGameFiles();
  Status StageHudImages();
  Status StageBackgrounds();
  Status StageConfigs();
  Status StageExecutable();
  Status TakeWidening(const WidenResult& widening);

  const PatchRequest& request_;
  RunReporter& reporter_;
  const std::string game_;
  TargetResolution target_;
  GameFolderPaths paths_;
  CheckedFolder checked_;
  // What stage 2 made, so that a failure can take it back.
  std::vector<std::string> newBackups_;
  bool madeBackupFolder_ = false;
  StagedFiles backups_;  // the backups still missing: all new files
  StagedFiles staged_;
  // Messages for the user that arose while files were staged.
  std::vector<std::string> heldMessages_;
};

// Runs under the folder's lock, which the caller holds.
bool Run::Execute() {
  if (!FindPathsOfGameFolder(game_, paths_, reporter_)) return false;
  if (!CheckRequest()) return false;
  RemoveLeftoverTemporaries(paths_);
  Status checks = CheckGameFolderBeforeChanges(paths_, checked_);
  if (!checks.ok()) {
    // A probe of the write checks whose removal failed goes with the other
    // leftovers, if it will go now.
    RemoveLeftoverTemporaries(paths_);
    reporter_.ShowMessage(checks.message());
    return false;
  }
  reporter_.Note(std::string("Pristine ") + kExecutableName + ": " +
                 ContentFingerprint(checked_.Of(kExecutableName).bytes) + "\n");

  Status status = StageBackups();
  if (status.ok()) status = StageGameFiles();
  // One wait for the disk serves the new backups and the new game files.
  if (status.ok()) status = WaitForDisk({&backups_, &staged_});
  bool backedUp = true;
  if (status.ok()) status = backups_.PublishAll(backedUp);
  bool undone = true;
  if (status.ok()) status = staged_.PublishAll(undone);
  return Report(status, undone);
}

// Says once how the run ended, once nothing of it is left staged.
bool Run::Report(const Status& status, bool undone) {
  if (!status.ok() && undone) {
    // Everything the run did is taken back: the folder is as it was.
    staged_.DiscardAll();
    backups_.DiscardAll();
    RemoveNewBackups();
  }
  for (const std::string& message : heldMessages_) reporter_.ShowMessage(message);
  heldMessages_.clear();
  if (status.ok()) {
    reporter_.Log("Done!\n");
  } else if (undone) {
    reporter_.ShowMessage(RefusalMessage(status));
  } else {
    reporter_.ShowMessage(
        HalfDoneMessage(status, "The game folder is half converted; run the tool again."));
  }
  return status.ok();
}

bool Run::CheckRequest() {
  if (!CheckArchiveExtracted(paths_, reporter_)) return false;
  target_ = request_.size;
  const std::string& exe = paths_.Of(kExecutableName).game;
  if (DirExists(exe)) {
    reporter_.ShowMessage("Error! " + exe + " is a folder, not the game's Morvessan.exe!");
    return false;
  }
  if (!FileExists(exe)) {
    reporter_.ShowMessage(kGameNotFoundMessage);
    return false;
  }
  return true;
}

// The backups still missing, written now and published once the new game
// files are written too, so that one wait for the disk serves both; and
// before any game file changes, since the swaps rely on them.
Status Run::StageBackups() {
  if (!checked_.backupFolderExists) {
    Status status = EnsureBackupFolder(paths_.backupFolder);
    if (!status.ok()) return status;
    madeBackupFolder_ = true;
  }
  for (const CheckedFile& file : checked_.files) {
    if (file.pristine != CheckedFile::Pristine::kInGameFolder) continue;
    Status status = StageContents(file.bytes.data(), file.bytes.size(), backups_.Add(file.backup));
    if (!status.ok()) return status;
    newBackups_.push_back(file.backup);
  }
  if (!checked_.recordChanged) return Status::Ok();
  // Published first, before any game file: from then on it proves the
  // backups that the swaps rely on.
  const std::string record = checked_.record.Format();
  return StageContents(record.data(), record.size(), staged_.Add(checked_.recordPath));
}

void Run::RemoveNewBackups() {
  for (const std::string& backup : newBackups_) (void)RemoveFile(backup);
  newBackups_.clear();
  if (madeBackupFolder_) (void)RemoveEmptyFolder(paths_.backupFolder);
  madeBackupFolder_ = false;
}

Status Run::StageGameFiles() {
  reporter_.Log("Patching resources...\n");
  const std::vector<uint8_t> layout(StandAloneFrameText.begin(), StandAloneFrameText.end());
  Status status;
  for (const char* name : {kHudLayoutText, kHudLayoutTextWithoutLion}) {
    if (status.ok()) status = staged_.AddIfChanged(checked_.Of(name).game, layout);
  }
  if (status.ok()) status = StageHudImages();
  if (status.ok()) status = StageBackgrounds();
  if (status.ok()) status = StageConfigs();
  if (status.ok()) status = StageExecutable();
  return status;
}

// Logs what the widening has to say and holds back the message about an
// image of another type; a failure ends the run.
Status Run::TakeWidening(const WidenResult& widening) {
  for (const std::string& line : widening.logLines) reporter_.Log(line);
  if (widening.outcome == WidenOutcome::kUnsupportedType) {
    heldMessages_.push_back(kUnsupportedTypeMessage);
  }
  return widening.outcome == WidenOutcome::kFailed ? widening.failure : Status::Ok();
}

Status Run::StageHudImages() {
  // The bottom window alone also moves with the screen's height.
  const std::pair<const char*, bool> windows[] = {{kHudTextWindowTop, false},
                                                  {kHudTextWindowBottom, true}};
  for (const auto& [name, movesWithTheHeight] : windows) {
    const CheckedFile& pristine = checked_.Of(name);
    std::vector<uint8_t> image;
    Status status =
        TakeWidening(WidenHudImage(pristine.bytes, target_.width, image, pristine.backup));
    if (!status.ok()) return status;
    // At the game's own width, or for an image of another type, the game
    // keeps its own image; an earlier, wider run may have left a widened one.
    if (image.empty()) image = pristine.bytes;
    if (movesWithTheHeight) status = SetBottomWindowPosition(image, pristine.game, target_.height);
    if (status.ok()) status = staged_.AddIfChanged(pristine.game, image);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status Run::StageBackgrounds() {
  for (const char* name : kBackgroundNames) {
    const CheckedFile& pristine = checked_.Of(name);
    std::vector<uint8_t> background;
    Status status =
        TakeWidening(WidenBackground(pristine.bytes, target_, background, pristine.backup));
    // Not widened: the game keeps its own background, as at its own width.
    if (status.ok()) {
      status =
          staged_.AddIfChanged(pristine.game, background.empty() ? pristine.bytes : background);
    }
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status Run::StageConfigs() {
  const std::string& config = checked_.Of(kConfigName).game;
  Status status = StageGameConfig(config, target_, staged_.Add(config, ReadOnlyMark::kDropped));
  // Windows' own copy, which the game reads when it has one.
  for (const CheckedFile& file : checked_.files) {
    if (!status.ok()) break;
    if (IsGoneFromVirtualStore(file)) reporter_.Log(VirtualStoreCopyGoneLine(file.game));
    if (!file.file->inVirtualStore || !file.gameExists) continue;
    reporter_.Log("Storing the size in Windows' copy of the configuration too: " + file.game +
                  "\n");
    status = StageGameConfig(file.game, target_, staged_.Add(file.game, ReadOnlyMark::kDropped));
  }
  return status;
}

Status Run::StageExecutable() {
  reporter_.Log("Patching EXE...\n");
  // Every run patches the pristine executable again, in memory; the new file
  // is a copy of its backup with only the bytes that differ written over it.
  const CheckedFile& pristine = checked_.Of(kExecutableName);
  std::vector<uint8_t> patched = pristine.bytes;
  Status status = PatchExecutableBytes(patched, pristine.game, target_, request_.fullscreen);
  // On a first run the backup is still to be published; the game's own file
  // is the same bytes.
  const std::string& source =
      pristine.pristine == CheckedFile::Pristine::kInBackup ? pristine.backup : pristine.game;
  if (status.ok()) status = staged_.AddPatchedCopy(pristine.game, source, pristine.bytes, patched);
  return status;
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
