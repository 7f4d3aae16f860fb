#include "patch/RestoreRun.h"

#include <vector>

#include "patch/Backups.h"
#include "patch/GameFiles.h"
#include "patch/GameFolderLock.h"
#include "patch/IniEditor.h"
#include "patch/RunChecks.h"
#include "patch/StagedFiles.h"
#include "platform/Files.h"

namespace mwp {
namespace {

constexpr char kOptionsSection[] = "Options";
constexpr const char* kScreenSizeKeys[] = {"Screen Width", "Screen Height"};

Status ReadText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  Status status = ReadWholeFile(path, bytes);
  text.assign(bytes.begin(), bytes.end());
  return status;
}

// The configuration with the screen size of its backup, everything else kept.
Status StageRestoredConfig(const std::string& config, const std::string& backup,
                           AtomicFileWriter& writer) {
  std::string saved;
  Status status = ReadText(backup, saved);
  if (!status.ok()) return status;
  std::string contents;
  if (FileExists(config)) {
    status = ReadText(config, contents);
    if (!status.ok()) return status;
  }
  for (const char* key : kScreenSizeKeys) {
    std::string value;
    contents = GetProfileString(saved, kOptionsSection, key, value)
                   ? SetProfileString(contents, kOptionsSection, key, value)
                   : RemoveProfileKey(contents, kOptionsSection, key);
  }
  status = StageContents(contents.data(), contents.size(), writer);
  if (!status.ok()) return status;
  status = NamingDestination(ClearReadOnlyMark(writer.temporaryPath()), writer);
  if (!status.ok()) writer.Discard();
  return status;
}

}  // namespace

bool RunRestore(const std::string& gameFolder, RunReporter& reporter) {
  FolderLock lock;
  if (!LockGameFolder(lock, gameFolder, reporter)) return false;
  const std::string backupFolder = gameFolder + kBackupFolderName;
  if (!DirExists(backupFolder)) {
    reporter.ShowMessage("Error! " + backupFolder +
                         " not found: there are no original game files to put back!");
    return false;
  }
  RemoveLeftoverTemporaries(gameFolder);
  Status status = CheckBackupsBeforeRestore(gameFolder);
  if (!status.ok()) {
    reporter.ShowMessage(status.message());
    return false;
  }

  reporter.Log("Restoring the original game files...\n");
  StagedFiles staged;
  std::vector<std::string> restored;
  for (const GameFile& file : kBackupSet) {
    const std::string backup = BackupPath(gameFolder, file);
    const std::string game = GamePath(gameFolder, file);
    const std::string relative = std::string(file.folder) + file.name;
    if (!FileExists(backup)) {
      if (std::string(file.name) == kConfigName) {
        restored.push_back(relative + ": no backup, its screen size stays as it is\n");
      }
      continue;
    }
    if (std::string(file.name) == kConfigName) {
      status = StageRestoredConfig(game, backup, staged.Add(game, Durability::kSynced));
      restored.push_back(relative + ": screen size put back\n");
    } else {
      status = CopyIntoWriter(backup, staged.Add(game));
      restored.push_back(relative + "\n");
    }
    if (!status.ok()) {
      reporter.ShowMessage(status.message());
      return false;
    }
  }
  const std::string config = gameFolder + kConfigName;
  if (FileExists(config) && FileExists(backupFolder + kConfigName)) {
    status = ClearReadOnlyMark(config);
  }
  if (status.ok()) status = staged.PublishAll();
  if (!status.ok()) {
    reporter.ShowMessage(status.message() +
                         "\nThe game folder is half restored; run the restore again.");
    return false;
  }
  for (const std::string& line : restored) reporter.Log("Put back " + line);
  reporter.Log("Done!\n");
  return true;
}

}  // namespace mwp
