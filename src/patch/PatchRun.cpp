#include "patch/PatchRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/ContentFingerprint.h"
#include "exepatch/ExePatcher.h"
#include "patch/Backups.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/RunChecks.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "platform/Files.h"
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
  // Reports a failed step after taking back everything the run did: the
  // run ends with the folder as it was. Nothing is left on disk while the
  // message is shown.
  bool Fail(const Status& status) {
    staged_.DiscardAll();
    backups_.DiscardAll();
    RemoveNewBackups();
    ShowHeldMessages();
    reporter_.ShowMessage(RefusalMessage(status));
    return false;
  }
  void ShowHeldMessages() {
    for (const std::string& message : heldMessages_) reporter_.ShowMessage(message);
    heldMessages_.clear();
  }
  void RemoveNewBackups();
  bool CheckRequest();
  bool MakeBackups();
  bool StageResources();
  bool StageHudImages();
  bool StageBackgrounds();
  bool StageConfigAndExecutable();
  bool Stage(const std::string& destination, const std::vector<uint8_t>& contents);
  bool TakeWidening(const WidenResult& widening);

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
  Status status = CheckGameFolderBeforeChanges(paths_, checked_);
  if (!status.ok()) {
    // A probe of the write checks whose removal failed goes with the other
    // leftovers, if it will go now.
    RemoveLeftoverTemporaries(paths_);
    reporter_.ShowMessage(status.message());
    return false;
  }
  reporter_.Note(std::string("Pristine ") + kExecutableName + ": " +
                 ContentFingerprint(checked_.Of(kExecutableName).bytes) + "\n");
  if (!MakeBackups()) return false;

  reporter_.Log("Patching resources...\n");
  if (!StageResources()) return false;
  if (!StageConfigAndExecutable()) return false;
  // One wait for the disk serves the new backups and the new game files.
  status = WaitForDisk({&backups_, &staged_});
  if (!status.ok()) return Fail(status);
  bool backedUp = true;
  status = backups_.PublishAll(backedUp);
  if (!status.ok()) return Fail(status);

  bool undone = true;
  status = staged_.PublishAll(undone);
  if (!status.ok() && !undone) {
    ShowHeldMessages();
    reporter_.ShowMessage(
        HalfDoneMessage(status, "The game folder is half converted; run the tool again."));
    return false;
  }
  if (!status.ok()) return Fail(status);
  ShowHeldMessages();
  reporter_.Log("Done!\n");
  return true;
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

bool Run::MakeBackups() {
  if (!checked_.backupFolderExists) {
    Status status = EnsureBackupFolder(paths_.backupFolder);
    if (!status.ok()) return Fail(status);
    madeBackupFolder_ = true;
  }
  // Written now and published once the new game files are written too, so
  // that one wait for the disk serves both; and before any game file
  // changes, since the swaps rely on them.
  for (const CheckedFile& file : checked_.files) {
    if (file.pristine != CheckedFile::Pristine::kInGameFolder) continue;
    Status status = StageContents(file.bytes.data(), file.bytes.size(), backups_.Add(file.backup));
    if (!status.ok()) return Fail(status);
    newBackups_.push_back(file.backup);
  }
  Status status;
  if (checked_.recordChanged) {
    // Published first, before any game file: from then on it proves the
    // backups that the swaps rely on.
    const std::string record = checked_.record.Format();
    status = StageContents(record.data(), record.size(), staged_.Add(checked_.recordPath));
    if (!status.ok()) return Fail(status);
  }
  return true;
}

void Run::RemoveNewBackups() {
  for (const std::string& backup : newBackups_) (void)RemoveFile(backup);
  newBackups_.clear();
  if (madeBackupFolder_) (void)RemoveEmptyFolder(paths_.backupFolder);
  madeBackupFolder_ = false;
}

bool Run::StageResources() {
  const std::vector<uint8_t> layout(StandAloneFrameText.begin(), StandAloneFrameText.end());
  for (const char* name : {kHudLayoutText, kHudLayoutTextWithoutLion}) {
    if (!Stage(checked_.Of(name).game, layout)) return false;
  }
  return StageHudImages() && StageBackgrounds();
}

// Writes over the copy of `before` that `exe` holds the bytes in which
// `after` differs from it; both have the same length.
Status WriteDifferences(AtomicFileWriter& exe, const std::vector<uint8_t>& before,
                        const std::vector<uint8_t>& after) {
  // The patches touch about a thousand bytes of three million: equal blocks
  // are passed over whole.
  constexpr size_t kBlock = 4096;
  for (size_t at = 0; at < after.size();) {
    const size_t block = std::min(kBlock, after.size() - at);
    if (std::memcmp(before.data() + at, after.data() + at, block) == 0) {
      at += block;
      continue;
    }
    const size_t blockEnd = at + block;
    while (at < blockEnd) {
      if (before[at] == after[at]) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < after.size() && before[end] != after[end]) ++end;
      Status status = exe.WriteAt(at, after.data() + at, end - at);
      if (!status.ok()) return status;
      at = end;
    }
  }
  return Status::Ok();
}

// Whether the file at `path` holds exactly `contents` already, as a run
// repeated at the same size finds it: then it is left as it is, which gives
// the same file for none of the writing.
bool HoldsAlready(const std::string& path, const std::vector<uint8_t>& contents) {
  // Most files change length with the size: those are not read at all.
  uint64_t length = 0;
  if (!QueryFileLength(path, length) || length != contents.size()) return false;
  // Compared piece by piece: the file's bytes are not kept.
  StdioFile file;
  if (!OpenForReading(path, file).ok()) return false;
  std::vector<uint8_t> piece(std::min<size_t>(contents.size(), size_t{1} << 18));
  for (size_t at = 0; at < contents.size(); at += piece.size()) {
    const size_t size = std::min(piece.size(), contents.size() - at);
    if (std::fread(piece.data(), 1, size, file.get()) != size ||
        std::memcmp(piece.data(), contents.data() + at, size) != 0) {
      return false;
    }
  }
  // A file that grew since its length was taken is not the same.
  return std::fgetc(file.get()) == EOF;
}

// Stages `contents` as the new `destination`.
bool Run::Stage(const std::string& destination, const std::vector<uint8_t>& contents) {
  if (HoldsAlready(destination, contents)) {
    staged_.AddUnchanged(destination);
    return true;
  }
  Status status = StageContents(contents.data(), contents.size(), staged_.Add(destination));
  return status.ok() || Fail(status);
}

// Logs what the widening has to say, holds back the message about an image
// of another type, and ends the run on a failure.
bool Run::TakeWidening(const WidenResult& widening) {
  for (const std::string& line : widening.logLines) reporter_.Log(line);
  if (widening.outcome == WidenOutcome::kUnsupportedType) {
    heldMessages_.push_back(kUnsupportedTypeMessage);
  }
  return widening.outcome != WidenOutcome::kFailed || Fail(widening.failure);
}

bool Run::StageHudImages() {
  // The bottom window alone also moves with the screen's height.
  const std::pair<const char*, bool> windows[] = {{kHudTextWindowTop, false},
                                                  {kHudTextWindowBottom, true}};
  for (const auto& [name, movesWithTheHeight] : windows) {
    const CheckedFile& pristine = checked_.Of(name);
    std::vector<uint8_t> image;
    if (!TakeWidening(WidenHudImage(pristine.bytes, target_.width, image, pristine.backup))) {
      return false;
    }
    // At the game's own width, or for an image of another type, the game
    // keeps its own image; an earlier, wider run may have left a widened one.
    if (image.empty()) image = pristine.bytes;
    if (movesWithTheHeight) {
      Status status = SetBottomWindowPosition(image, pristine.game, target_.height);
      if (!status.ok()) return Fail(status);
    }
    if (!Stage(pristine.game, image)) return false;
  }
  return true;
}

bool Run::StageBackgrounds() {
  for (const char* name : kBackgroundNames) {
    const CheckedFile& pristine = checked_.Of(name);
    std::vector<uint8_t> background;
    if (!TakeWidening(WidenBackground(pristine.bytes, target_, background, pristine.backup))) {
      return false;
    }
    // Not widened: the game keeps its own background, as at its own width.
    if (!Stage(pristine.game, background.empty() ? pristine.bytes : background)) return false;
  }
  return true;
}

bool Run::StageConfigAndExecutable() {
  const std::string& config = checked_.Of(kConfigName).game;
  Status status = StageGameConfig(config, target_, staged_.Add(config, ReadOnlyMark::kDropped));
  if (!status.ok()) return Fail(status);
  // Windows' own copy, which the game reads when it has one.
  for (const CheckedFile& file : checked_.files) {
    if (IsGoneFromVirtualStore(file)) reporter_.Log(VirtualStoreCopyGoneLine(file.game));
    if (!file.file->inVirtualStore || !file.gameExists) continue;
    reporter_.Log("Storing the size in Windows' copy of the configuration too: " + file.game +
                  "\n");
    status = StageGameConfig(file.game, target_, staged_.Add(file.game, ReadOnlyMark::kDropped));
    if (!status.ok()) return Fail(status);
  }

  reporter_.Log("Patching EXE...\n");
  // Every run patches the pristine executable again, in memory. The new file
  // is a copy of its backup (made by the kernel on Linux where it can, which
  // some file systems do by sharing the blocks; read and written in chunks on
  // Windows) with only the bytes that differ written over it.
  const CheckedFile& pristine = checked_.Of(kExecutableName);
  std::vector<uint8_t> patched = pristine.bytes;
  status = PatchExecutableBytes(patched, pristine.game, target_, request_.fullscreen);
  if (status.ok() && HoldsAlready(pristine.game, patched)) {
    staged_.AddUnchanged(pristine.game);
    return true;
  }
  AtomicFileWriter& exe = staged_.Add(pristine.game);
  // On a first run the backup is still to be published; the game's own file
  // is the same bytes.
  const std::string& source =
      pristine.pristine == CheckedFile::Pristine::kInBackup ? pristine.backup : pristine.game;
  // The differences are written before the writer finishes, so that they go
  // to disk with the copy, before the file is renamed into place.
  if (status.ok()) status = CopyIntoWriter(source, exe);
  if (status.ok()) status = WriteDifferences(exe, pristine.bytes, patched);
  if (status.ok()) status = exe.Finish();
  if (!status.ok()) return Fail(status);
  return true;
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
