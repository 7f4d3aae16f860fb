#include "patch/Backups.h"

#include "patch/GameFiles.h"
#include "platform/Files.h"

namespace mwp {

bool EnsureBackupFolder(const std::string& gameFolder, RunReporter& reporter) {
  const std::string folder = gameFolder + kBackupFolderName;
  if (DirExists(folder)) return true;
  Status made = MakeDirs(folder);
  if (!made.ok()) {
    reporter.ShowMessage("Can't create directory: " + folder);
    return false;
  }
  return true;
}

Status BackupIfMissing(const std::string& gameFile, const std::string& backupPath) {
  if (FileExists(backupPath)) return Status::Ok();
  if (!FileExists(gameFile) && !DirExists(gameFile)) return Status::Ok();
  return CopyFileAtomically(gameFile, backupPath);
}

Status RestoreOrBackup(const std::string& gameFile, const std::string& backupPath) {
  if (FileExists(backupPath)) {
    return CopyFileAtomically(backupPath, gameFile, Durability::kRegenerable);
  }
  if (!FileExists(gameFile) && !DirExists(gameFile)) return Status::Ok();
  return CopyFileAtomically(gameFile, backupPath);
}

Status RestoreExecutable(const std::string& gameFolder) {
  // The patching that follows forces the executable to disk.
  return CopyFileAtomically(gameFolder + kBackupFolderName + kExecutableName,
                            gameFolder + kExecutableName, Durability::kRegenerable);
}

}  // namespace mwp
