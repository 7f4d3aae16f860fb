#include "patch/RestoreRun.h"

#include <vector>

#include "base/ContentFingerprint.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/RunChecks.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FolderLock.h"

namespace mwp {
namespace {

constexpr const char* kScreenSizeKeys[] = {kScreenWidthKey, kScreenHeightKey};

Status ReadText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  Status status = ReadWholeFile(path, bytes, kLongestGameFile);
  text.assign(bytes.begin(), bytes.end());
  return status;
}

std::string WithoutScreenSize(std::string contents) {
  for (const char* key : kScreenSizeKeys)
    contents = RemoveProfileKey(contents, kOptionsSection, key);
  return contents;
}

// The configuration with the screen size of its backup, everything else kept.
Status StageRestoredConfig(const std::string& config, const std::vector<uint8_t>& backup,
                           AtomicFileWriter& writer) {
  const std::string saved(backup.begin(), backup.end());
  std::string contents;
  Status status = ReadText(config, contents);
  if (!status.ok()) return status;
  for (const char* key : kScreenSizeKeys) {
    std::string value;
    contents = GetProfileString(saved, kOptionsSection, key, value)
                   ? SetProfileString(contents, kOptionsSection, key, value)
                   : RemoveProfileKey(contents, kOptionsSection, key);
  }
  return StageContents(contents.data(), contents.size(), writer);
}

// A configuration that the tool made, the game having none: the screen size
// goes, and so does the file when nothing else was added to it since.
Status StageConfigWithoutScreenSize(const std::string& config, StagedFiles& staged, bool& removed) {
  std::string contents;
  Status status = ReadText(config, contents);
  if (!status.ok()) return status;
  contents = WithoutScreenSize(contents);
  const std::string madeByTheTool = WithoutScreenSize(
      SetProfileString(SetProfileString("", kOptionsSection, kScreenSizeKeys[0], "0"),
                       kOptionsSection, kScreenSizeKeys[1], "0"));
  removed = contents.empty() || contents == madeByTheTool;
  if (removed) {
    staged.AddRemoval(config);
    return Status::Ok();
  }
  return StageContents(contents.data(), contents.size(),
                       staged.Add(config, ReadOnlyMark::kDropped));
}

// An undo works in the patch run's stages, so that it too changes all or
// nothing:
// 1. checks, under the folder's lock: the record and the backups agree, each
//    backup present is a whole file of its kind, and each game file that is
//    put back or removed can be (a refusal leaves the folder as it was);
// 2. every game file's restored version written under a temporary name
//    beside it, and every removal noted;
// 3. when all are complete, swapped into place one after another, each
//    replaced file kept under a second name until the last swap has
//    succeeded.
// A failure in stage 2 or 3 puts back what was swapped and removes the
// temporaries: the folder is as it was. The backups are only read.
class Restore {
 public:
  Restore(const std::string& gameFolder, RunReporter& reporter)
      : game_(gameFolder), reporter_(reporter) {}

  bool Execute();

 private:
  bool CheckFolder();
  Status StageGameFiles();
  Status StageGameFile(const CheckedFile& file);
  Status StageFileTheGameHadNot(const CheckedFile& file, const std::string& relative);
  bool Report(const Status& status, bool undone);

  const std::string game_;
  RunReporter& reporter_;
  GameFolderPaths paths_;
  CheckedFolder checked_;
  StagedFiles staged_;
  // What the undo did, file by file, logged once it is done.
  std::vector<std::string> restored_;
};

// Runs under the folder's lock, which the caller holds.
bool Restore::Execute() {
  if (!CheckFolder()) return false;
  reporter_.Log("Restoring the original game files...\n");
  Status status = StageGameFiles();
  bool undone = true;
  if (status.ok()) status = staged_.PublishAll(undone);
  return Report(status, undone);
}

bool Restore::CheckFolder() {
  if (!FindPathsOfGameFolder(game_, paths_, reporter_)) return false;
  if (!DirExists(paths_.backupFolder)) {
    reporter_.ShowMessage("Error! " + paths_.backupFolder +
                          " not found: there are no original game files to put back!");
    return false;
  }
  RemoveLeftoverTemporaries(paths_);
  Status status = CheckBackupsBeforeRestore(paths_, checked_);
  if (!status.ok()) {
    // A probe of the write checks whose removal failed goes with the other
    // leftovers, if it will go now.
    RemoveLeftoverTemporaries(paths_);
    reporter_.ShowMessage(status.message());
    return false;
  }
  for (const CheckedFile& file : checked_.files) {
    if (file.file->kind != GameFileKind::kExecutable || file.bytes.empty()) continue;
    reporter_.Note("Backup of " + std::string(file.file->name) + ": " +
                   ContentFingerprint(file.bytes) + "\n");
  }
  return true;
}

// Says once how the undo ended, once nothing of it is left staged.
bool Restore::Report(const Status& status, bool undone) {
  if (status.ok()) {
    for (const std::string& line : restored_) reporter_.Log(line);
    reporter_.Log("Done!\n");
  } else if (undone) {
    staged_.DiscardAll();
    reporter_.ShowMessage(RefusalMessage(status, Retry::kRunTheUndo));
  } else {
    reporter_.ShowMessage(
        HalfDoneMessage(status, "The game folder is half restored; run the restore again."));
  }
  return status.ok();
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
    restored_.push_back(VirtualStoreCopyGoneLine(file.game));
    return Status::Ok();
  }
  if (file.file->inVirtualStore && file.pristine == CheckedFile::Pristine::kNone &&
      file.gameExists && ownConfig.pristine == CheckedFile::Pristine::kInBackup) {
    // A copy that Windows made after the first run: the game's own size is
    // the one its folder's configuration had then.
    restored_.push_back("Put back " + relative + ": screen size of " + kBackupFolderName +
                        kConfigName + " put back\n");
    return StageRestoredConfig(file.game, ownConfig.bytes,
                               staged_.Add(file.game, ReadOnlyMark::kDropped));
  }
  if (file.pristine == CheckedFile::Pristine::kNone) {
    return StageFileTheGameHadNot(file, relative);
  }
  if (isConfig && file.gameExists) {
    restored_.push_back("Put back " + relative + ": screen size put back\n");
    return StageRestoredConfig(file.game, file.bytes,
                               staged_.Add(file.game, ReadOnlyMark::kDropped));
  }
  // A configuration that has gone comes back whole.
  restored_.push_back("Put back " + relative + "\n");
  return StageContents(file.bytes.data(), file.bytes.size(), staged_.Add(file.game));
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
    restored_.push_back(
        (removed ? "Removed " + relative : "Removed the screen size from " + relative) +
        ": the game had none before this tool made it\n");
    return status;
  }
  if (isConfig && file.gameExists) {
    restored_.push_back("Put back " + relative + ": no backup, its screen size stays as it is\n");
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
