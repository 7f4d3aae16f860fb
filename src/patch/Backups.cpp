#include "patch/Backups.h"

#include "platform/Files.h"

namespace mwp {

Status EnsureBackupFolder(const std::string& folder) {
  // With its trailing separator the path of a plain file would count as missing.
  const std::string name = folder.substr(0, folder.size() - 1);
  PathKind kind = PathKind::kMissing;
  Status status = QueryPathKind(name, kind);
  if (status.ok() && kind == PathKind::kFolder) return Status::Ok();
  if (status.ok() && kind != PathKind::kMissing) {
    status = Status::Error("a file of that name is in the way");
  }
  if (status.ok()) status = MakeDirs(folder);
  if (status.ok()) return status;
  return Status::Error(status.kind(),
                       "Can't create directory: " + folder + " (" + status.reason() + ")",
                       status.reason());
}

Status BackupIfMissing(const std::string& gameFile, const std::string& backupPath) {
  if (FileExists(backupPath)) return Status::Ok();
  Status copied = CopyFileAtomically(gameFile, backupPath);
  // Nothing to save: the run decides elsewhere whether it needs that file.
  if (copied.kind() == StatusKind::kNotFound) return Status::Ok();
  return copied;
}

}  // namespace mwp
