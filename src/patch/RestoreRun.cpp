#include "patch/RestoreRun.h"

#include <vector>

#include "base/ContentFingerprint.h"
#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/RunChecks.h"
#include "patch/RunPreparation.h"
#include "patch/StagedFiles.h"
#include "patch/StagedRun.h"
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
  Status StageGameFile(const CheckedFile& file);
  Status StageFileTheGameHadNot(const CheckedFile& file, const std::string& relative);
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
                   ContentFingerprint(file.bytes) + "\n");
  }
  return status;
}

Status Restore::Stage() {
  reporter_.Log("Restoring the original game files...\n");
  return StageGameFiles();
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
    doneLines_.push_back(VirtualStoreCopyGoneLine(file.game));
    return Status::Ok();
  }
  if (file.file->inVirtualStore && file.pristine == CheckedFile::Pristine::kNone &&
      file.gameExists && ownConfig.pristine == CheckedFile::Pristine::kInBackup) {
    // A copy that Windows made after the first run: the game's own size is
    // the one its folder's configuration had then.
    doneLines_.push_back("Put back " + relative + ": screen size of " + kBackupFolderName +
                         kConfigName + " put back\n");
    return StageRestoredConfig(file.game, ownConfig.bytes,
                               staged_.Add(file.game, ReadOnlyMark::kDropped));
  }
  if (file.pristine == CheckedFile::Pristine::kNone) {
    return StageFileTheGameHadNot(file, relative);
  }
  if (isConfig && file.gameExists) {
    doneLines_.push_back("Put back " + relative + ": screen size put back\n");
    // With the mode of its backup, which is the game's own: a read-only
    // mark that the run dropped comes back.
    AtomicFileWriter& writer = staged_.Add(file.game);
    writer.TakeModeFrom(file.backup);
    return StageRestoredConfig(file.game, file.bytes, writer);
  }
  // A configuration that has gone comes back whole.
  doneLines_.push_back("Put back " + relative + "\n");
  return staged_.AddContents(file.game, file.bytes.data(), file.bytes.size(),
                             ReadOnlyMark::kCarried, isConfig ? file.backup : "");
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
    doneLines_.push_back(
        (removed ? "Removed " + relative : "Removed the screen size from " + relative) +
        ": the game had none before this tool made it\n");
    return status;
  }
  if (isConfig && file.gameExists) {
    doneLines_.push_back("Put back " + relative + ": no backup, its screen size stays as it is\n");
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
