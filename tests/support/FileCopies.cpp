/*
 * Copies files through AtomicFileWriter: CopyFrom, Finish and Publish run in that order, each only
 * if the one before succeeded.
 */
#include "support/FileCopies.h"

#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"

namespace mwp::testing_support {

Status CopyFileAtomically(const std::string& source, const std::string& destination) {
  AtomicFileWriter writer(destination, Durability::kRegenerable);
  Status status = writer.CopyFrom(source);
  if (status.ok()) status = writer.Finish();
  if (status.ok()) status = writer.Publish();
  return status;
}

Status BackupIfMissing(const std::string& gameFile, const std::string& backupPath) {
  if (FileExists(backupPath)) return Status::Ok();
  Status copied = CopyFileAtomically(gameFile, backupPath);
  // Trying the copy and accepting kNotFound needs no separate check for the game file; other
  // failures are still returned.
  if (copied.kind() == StatusKind::kNotFound) return Status::Ok();
  return copied;
}

}  // namespace mwp::testing_support
