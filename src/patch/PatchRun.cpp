#include "patch/PatchRun.h"

#include <utility>

#include "base/ContentFingerprint.h"
#include "exepatch/ExePatcher.h"
#include "patch/GameConfig.h"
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
  reporter.ShowMessage(ArchiveNotExtractedMessage(FileNameOf(paths.archive)));
  return false;
}

// A patch run in the stages of StagedRun: the game files staged from their
// pristine copies, proven by the checks, and the backups still missing
// written from the same bytes.
class Run : public StagedRun {
 public:
  Run(const PatchRequest& request, RunReporter& reporter)
      : StagedRun(request.gameFolder, reporter, kPatchRunWords), request_(request) {}

 private:
  bool CheckRequest() override;
  Status Check() override;
  Status Stage() override;
  Status StageBackups();
  Status StageGameFiles();
  Status StageHudImages();
  Status StageBackgrounds();
  Status StageConfigs();
  Status StageExecutable();
  Status TakeWidening(const WidenResult& widening);

  const PatchRequest& request_;
  TargetResolution target_;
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

Status Run::Check() {
  Status status = CheckGameFolderBeforeChanges(paths_, checked_);
  if (!status.ok()) return status;
  reporter_.Note(std::string("Pristine ") + kExecutableName + ": " +
                 ContentFingerprint(checked_.Of(kExecutableName).bytes) + "\n");
  return status;
}

Status Run::Stage() {
  Status status = StageBackups();
  if (status.ok()) status = StageGameFiles();
  return status;
}

// The backups still missing, written from the bytes that the checks read and
// proved, each keeping its game file's mode; and the record that vouches for
// them.
Status Run::StageBackups() {
  for (const CheckedFile& file : checked_.files) {
    if (file.pristine != CheckedFile::Pristine::kInGameFolder) continue;
    Status status = new_backups().Add(FileNameOf(file.backup), file.bytes, file.game);
    if (!status.ok()) return status;
  }
  if (!checked_.recordChanged) return Status::Ok();
  const std::string text = checked_.record.Format();
  const std::vector<uint8_t> record(text.begin(), text.end());
  if (new_backups().InNewFolder()) {
    return new_backups().Add(FileNameOf(checked_.recordPath), record);
  }
  // Swapped first of the game files, after the backups it vouches for are
  // published, so that it never lists one that is not there.
  return staged_.AddContents(checked_.recordPath, record.data(), record.size());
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
  for (const char* name : {kHudTextWindowTop, kHudTextWindowBottom}) {
    const CheckedFile& pristine = checked_.Of(name);
    // The bottom window alone also moves with the screen's height.
    const bool movesWithTheHeight = pristine.file->kind == GameFileKind::kMovedTextWindow;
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
  Status status = StageGameConfig(config, target_, staged_);
  // Windows' own copy, which the game reads when it has one.
  for (const CheckedFile& file : checked_.files) {
    if (!status.ok()) break;
    if (IsGoneFromVirtualStore(file)) reporter_.Log(VirtualStoreCopyGoneLine(file.game));
    if (!file.file->inVirtualStore || !file.gameExists) continue;
    reporter_.Log("Storing the size in Windows' copy of the configuration too: " + file.game +
                  "\n");
    status = StageGameConfig(file.game, target_, staged_);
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
