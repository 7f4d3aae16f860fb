#include "patch/Backups.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

namespace {

// Compared and written back a block at a time.
constexpr size_t kRestoreBlockBytes = 64 * 1024;

// The executable differs from its backup only where the last run patched it.
// Writing back just the blocks that differ leaves the same bytes as a whole
// copy, and the flush that ends the patching then has a few blocks to write
// instead of the whole file. Returns false, having written nothing, where
// this does not apply: the game's file cannot be opened for writing or is not
// as long as the backup.
bool RestoreChangedBlocks(const std::string& backupPath, const std::string& gamePath,
                          Status& status) {
  RandomAccessFile game;
  uint64_t size = 0;
  if (!game.Open(gamePath).ok() || !game.Size(size).ok()) return false;
  std::vector<uint8_t> backup;
  status = ReadWholeFile(backupPath, backup);
  if (!status.ok()) return true;
  if (backup.size() != size) return false;
  std::vector<uint8_t> block(kRestoreBlockBytes);
  for (size_t at = 0; at < backup.size(); at += kRestoreBlockBytes) {
    const size_t count = std::min(kRestoreBlockBytes, backup.size() - at);
    status = game.ReadAt(at, block.data(), count);
    if (!status.ok()) return true;
    if (std::memcmp(block.data(), backup.data() + at, count) != 0) {
      status = game.WriteAt(at, backup.data() + at, count);
      if (!status.ok()) return true;
    }
  }
  status = game.Close();
  return true;
}

}  // namespace

Status RestoreExecutable(const std::string& gameFolder) {
  const std::string backup = gameFolder + kBackupFolderName + kExecutableName;
  const std::string game = gameFolder + kExecutableName;
  Status status;
  if (RestoreChangedBlocks(backup, game, status)) return status;
  // The patching that follows forces the executable to disk.
  return CopyFileAtomically(backup, game, Durability::kRegenerable);
}

}  // namespace mwp
