#include "patch/PatchRun.h"

#include "exepatch/ExePatcher.h"
#include "patch/Backups.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/TargetResolution.h"
#include "platform/Files.h"
#include "widen/BackgroundWidener.h"
#include "widen/HudImageWidener.h"
#include "widen/HudLayoutText.h"

namespace mwp {
namespace {

// Widths up to this one need no widened images.
constexpr int32_t kNativeWidth = 800;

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
  bool CheckRestorableFilesPresent();
  bool MakeBackups();
  bool PatchResources();
  bool PatchHudImages();
  bool WidensBackgrounds() const { return target_.width > kNativeWidth; }

  const PatchRequest& request_;
  RunReporter& reporter_;
  const std::string game_;
  const std::string backup_;
  TargetResolution target_;
  // A widening failure is reported and the run goes on with the next file,
  // but the run then does not claim success.
  bool wideningFailed_ = false;
};

bool Run::Execute() {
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
  if (!EnsureBackupFolder(game_, reporter_)) return false;
  if (!CheckRestorableFilesPresent()) return false;
  if (!MakeBackups()) return false;

  reporter_.Log("Patching resources...\n");
  if (!PatchResources()) return false;

  Status status = RestoreExecutable(game_);
  if (!status.ok()) return Fail(status);
  status = UpdateGameConfig(game_, target_.width, target_.height);
  if (!status.ok()) return Fail(status);

  reporter_.Log("Patching EXE...\n");
  status =
      PatchExecutable(game_ + kExecutableName, target_.width, target_.height, request_.fullscreen);
  if (!status.ok()) return Fail(status);
  if (wideningFailed_) return false;
  reporter_.Log("Done!\n");
  return true;
}

// Every run rebuilds the executable, the HUD text window images and the
// backgrounds from their backups. When neither a backup nor the game's own file
// exists there is nothing to start from, and the run stops before it changes
// anything.
bool Run::CheckRestorableFilesPresent() {
  std::vector<GameFile> needed = {{"", kExecutableName},
                                  {kHudTextWindowFolder, kHudTextWindowTop},
                                  {kHudTextWindowFolder, kHudTextWindowBottom}};
  for (const char* name : kBackgroundNames) needed.push_back({kBackgroundFolder, name});
  for (const GameFile& file : needed) {
    const std::string gamePath = game_ + file.folder + file.name;
    if (!FileExists(backup_ + file.name) && !FileExists(gamePath) && !DirExists(gamePath)) {
      reporter_.ShowMessage("Error! " + gamePath + " not found, and " + backup_ + file.name +
                            " holds no backup of it!");
      return false;
    }
  }
  return true;
}

bool Run::MakeBackups() {
  for (const GameFile& file : kOneWayBackups) {
    Status status = BackupIfMissing(game_ + file.folder + file.name, backup_ + file.name);
    if (!status.ok()) return Fail(status);
  }
  for (const char* name : kBackgroundNames) {
    // Above the game's own width the widening rewrites every background from
    // its backup anyway; putting the backup back first would only write the
    // file twice. Where the widening leaves it, it is put back then.
    if (WidensBackgrounds() && FileExists(backup_ + name)) continue;
    Status status = RestoreOrBackup(game_ + kBackgroundFolder + name, backup_ + name);
    if (!status.ok()) return Fail(status);
  }
  return true;
}

bool Run::PatchResources() {
  for (const char* name : {kHudLayoutText, kHudLayoutTextWithoutLion}) {
    Status status = WriteStandAloneFrameText(game_ + kHudLayoutFolder + name);
    if (!status.ok()) return Fail(status);
  }
  if (!PatchHudImages()) return false;
  Status status =
      SetBottomWindowPosition(game_ + kHudTextWindowFolder + kHudTextWindowBottom, target_.height);
  if (!status.ok()) return Fail(status);
  for (const char* name : kBackgroundNames) {
    const std::string source = backup_ + name;
    const std::string destination = game_ + kBackgroundFolder + name;
    WidenOutcome outcome =
        WidenBackground(source, destination, target_.width, target_.height, reporter_);
    if (outcome == WidenOutcome::kWritten || outcome == WidenOutcome::kCopiedUnchanged ||
        outcome == WidenOutcome::kNotNeeded) {
      continue;
    }
    // Not widened: the game keeps its own background, as at its own width.
    Status restored = CopyFileAtomically(source, destination, Durability::kRegenerable);
    if (outcome == WidenOutcome::kFailed) {
      // The widening has named the file and the reason already, and a copy
      // of the same file fails for the same reason.
      wideningFailed_ = true;
    } else if (!restored.ok()) {
      return Fail(restored);
    }
  }
  return true;
}

bool Run::PatchHudImages() {
  for (const char* name : {kHudTextWindowTop, kHudTextWindowBottom}) {
    const std::string source = backup_ + name;
    const std::string destination = game_ + kHudTextWindowFolder + name;
    if (target_.width <= kNativeWidth) {
      // An earlier, wider run may have left widened images behind; at the
      // game's own width its own images belong there.
      Status status = CopyFileAtomically(source, destination, Durability::kRegenerable);
      if (!status.ok()) return Fail(status);
      continue;
    }
    if (WidenHudImage(source, destination, target_.width, reporter_) == WidenOutcome::kFailed) {
      wideningFailed_ = true;
    }
  }
  return true;
}

}  // namespace

bool RunPatch(const PatchRequest& request, RunReporter& reporter) {
  Run run(request, reporter);
  return run.Execute();
}

}  // namespace mwp
