// The parts of FileReplacement.h that are the same on every system, built on
// the writer and each system's primitives.
//
//   CheckFolderWritable
//   KeepAside

#include "platform/FileReplacement.h"

#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FilesInternal.h"

namespace mwp {

Status CheckFolderWritable(const std::string& folder) {
  AtomicFileWriter probe(WithTrailingSeparator(folder) + "write-check", Durability::kRegenerable);
  Status status = probe.Open();
  if (status.ok()) status = probe.Finish();
  // Denied access keeps its kind, which tells the way out of a protected folder.
  if (!status.ok()) {
    return Status::Error(status.kind() == StatusKind::kDenied ? status.kind() : StatusKind::kIo,
                         "Can't create files in " + folder + ": " + status.reason(),
                         status.reason());
  }
  const std::string created = probe.DetachFinished();
  status = RemoveFile(created);
  if (!status.ok()) {
    return Status::Error(StatusKind::kIo,
                         "Can't remove files in " + folder + ": " + status.reason(),
                         status.reason());
  }
  return Status::Ok();
}

Status KeepAside(const std::string& path, std::string& kept) {
  kept.clear();
  bool unsupported = false;
  Status status = LinkBeside(path, path, kept, unsupported);
  if (status.ok() || !unsupported) return status;
  // No hard links here: a copy serves, at the cost of the bytes.
  AtomicFileWriter copy(path, Durability::kRegenerable);
  status = copy.CopyFrom(path);
  if (status.ok()) status = copy.Finish();
  if (!status.ok()) return status;
  kept = copy.DetachFinished();
  return Status::Ok();
}

}  // namespace mwp
