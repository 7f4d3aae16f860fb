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

}  // namespace

bool RunRestore(const std::string& gameFolder, RunReporter& reporter) {
  FolderLock lock;
  if (!LockGameFolder(lock, gameFolder, reporter)) return false;
  GameFolderPaths paths;
  if (!FindPathsOfGameFolder(gameFolder, paths, reporter)) return false;
  if (!DirExists(paths.backupFolder)) {
    reporter.ShowMessage("Error! " + paths.backupFolder +
                         " not found: there are no original game files to put back!");
    return false;
  }
  RemoveLeftoverTemporaries(paths);
  CheckedFolder checked;
  Status status = CheckBackupsBeforeRestore(paths, checked);
  if (!status.ok()) {
    // A probe of the write checks whose removal failed goes with the other
    // leftovers, if it will go now.
    RemoveLeftoverTemporaries(paths);
    reporter.ShowMessage(status.message());
    return false;
  }
  for (const CheckedFile& file : checked.files) {
    if (file.file->kind != GameFileKind::kExecutable || file.bytes.empty()) continue;
    reporter.Note("Backup of " + std::string(file.file->name) + ": " +
                  ContentFingerprint(file.bytes) + "\n");
  }

  reporter.Log("Restoring the original game files...\n");
  StagedFiles staged;
  std::vector<std::string> restored;
  for (const CheckedFile& file : checked.files) {
    // As the folder spells it; Windows' copy of the configuration lies
    // outside the game folder.
    const std::string relative =
        file.file->inVirtualStore ? file.game : file.game.substr(gameFolder.size());
    const bool isConfig = file.file->kind == GameFileKind::kConfig;
    const CheckedFile& ownConfig = checked.Of(kConfigName);
    if (IsGoneFromVirtualStore(file)) {
      restored.push_back(VirtualStoreCopyGoneLine(file.game));
    } else if (file.file->inVirtualStore && file.pristine == CheckedFile::Pristine::kNone &&
               file.gameExists && ownConfig.pristine == CheckedFile::Pristine::kInBackup) {
      // A copy that Windows made after the first run: the game's own size is
      // the one its folder's configuration had then.
      status = StageRestoredConfig(file.game, ownConfig.bytes,
                                   staged.Add(file.game, ReadOnlyMark::kDropped));
      restored.push_back("Put back " + relative + ": screen size of " + kBackupFolderName +
                         kConfigName + " put back\n");
    } else if (file.pristine == CheckedFile::Pristine::kNone) {
      const BackupRecord::Entry* entry = checked.record.Find(file.file->name);
      if (entry != nullptr && file.gameExists && !file.file->inVirtualStore) {
        // The game had no such file: the tool made it, and it goes.
        bool removed = true;
        if (isConfig) {
          status = StageConfigWithoutScreenSize(file.game, staged, removed);
        } else {
          staged.AddRemoval(file.game);
        }
        restored.push_back(
            (removed ? "Removed " + relative : "Removed the screen size from " + relative) +
            ": the game had none before this tool made it\n");
      } else if (isConfig && file.gameExists) {
        restored.push_back("Put back " + relative +
                           ": no backup, its screen size stays as it is\n");
      }
    } else if (isConfig && file.gameExists) {
      status =
          StageRestoredConfig(file.game, file.bytes, staged.Add(file.game, ReadOnlyMark::kDropped));
      restored.push_back("Put back " + relative + ": screen size put back\n");
    } else {
      // A configuration that has gone comes back whole.
      status = StageContents(file.bytes.data(), file.bytes.size(), staged.Add(file.game));
      restored.push_back("Put back " + relative + "\n");
    }
    if (!status.ok()) {
      staged.DiscardAll();
      reporter.ShowMessage(RefusalMessage(status, Retry::kRunTheUndo));
      return false;
    }
  }
  bool undone = true;
  status = staged.PublishAll(undone);
  if (!status.ok()) {
    reporter.ShowMessage(undone ? RefusalMessage(status, Retry::kRunTheUndo)
                                : HalfDoneMessage(status,
                                                  "The game folder is half restored; run the "
                                                  "restore again."));
    return false;
  }
  for (const std::string& line : restored) reporter.Log(line);
  reporter.Log("Done!\n");
  return true;
}

}  // namespace mwp
