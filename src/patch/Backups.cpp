#include "patch/Backups.h"

#include "platform/FilePaths.h"

namespace mwp {

Status EnsureBackupFolder(const std::string& folder) {
  // With its trailing separator the path of a plain file would count as missing.
  const std::string name = folder.substr(0, folder.size() - 1);
  PathKind kind = PathKind::kMissing;
  Status status = QueryPathKind(name, kind);
  if (status.ok() && kind == PathKind::kFolder) return Status::Ok();
  if (status.ok() && kind != PathKind::kMissing) {
    status = Status::Error(StatusKind::kIo, "a file of that name is in the way");
  }
  if (status.ok()) status = MakeDirs(folder);
  if (status.ok()) return status;
  return Status::Error(status.kind(),
                       "Can't create directory: " + folder + " (" + status.reason() + ")",
                       status.reason());
}

}  // namespace mwp
