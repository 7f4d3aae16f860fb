// The atomic writer's parts that are the same on every system, built on each
// system's primitives.
//
//   CheckFolderWritable
//   AtomicFileWriter: construction, Discard, DetachFinished, Write, WriteAt,
//                     Finish, Open, Commit
//   WriteFileAtomically, CopyIntoWriter
//   KeepAside

#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <utility>

#include "platform/FileErrors.h"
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

AtomicFileWriter::AtomicFileWriter(std::string destination, Durability durability,
                                   ReadOnlyMark mark)
    : destination_(std::move(destination)), durability_(durability), mark_(mark) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporaryPath_.empty()) {
    // Nothing to report: an unpublished file that can't be removed is a
    // leftover, and the next run under the folder's lock removes it.
    (void)RemoveFile(temporaryPath_);
    temporaryPath_.clear();
  }
  finished_ = false;
}

std::string AtomicFileWriter::DetachFinished() {
  if (!finished_) return "";
  std::string path = std::move(temporaryPath_);
  temporaryPath_.clear();
  finished_ = false;
  return path;
}

Status AtomicFileWriter::Write(const void* data, size_t size) {
  if (stream_ == nullptr) {
    errno = EBADF;
    return ErrnoStatus("Can't write", shown());
  }
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    return ErrnoStatus("Can't write", shown());
  }
  return Status::Ok();
}

Status AtomicFileWriter::WriteAt(uint64_t position, const void* data, size_t size) {
  if (stream_ == nullptr) {
    errno = EBADF;
    return ErrnoStatus("Can't write", shown());
  }
  errno = 0;
  if (SeekStream(stream_, position) != 0 ||
      (size != 0 && std::fwrite(data, 1, size, stream_) != size) ||
      std::fseek(stream_, 0, SEEK_END) != 0) {
    if (errno == 0) errno = EIO;
    return ErrnoStatus("Can't write", shown());
  }
  return Status::Ok();
}

Status AtomicFileWriter::Finish() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return ErrnoStatus("Can't write", shown());
  }
  // A stale errno from an earlier call must not pass for the reason here.
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    if (errno == 0) errno = EIO;
    Status status = ErrnoStatus("Can't write", shown());
    Discard();
    return status;
  }
  Status status = SyncAndCloseStream();
  if (!status.ok()) {
    Discard();
    return status;
  }
  finished_ = true;
  return Status::Ok();
}

Status AtomicFileWriter::Open() {
  Status status = Create();
  // A missing folder on the way to the new file is no missing source.
  if (status.kind() == StatusKind::kNotFound) {
    return Status::Error(StatusKind::kIo, status.message(), status.reason());
  }
  return status;
}

Status AtomicFileWriter::Commit() {
  Status status = Finish();
  if (!status.ok()) return status;
  return Publish();
}

Status WriteFileAtomically(const std::string& destination, const std::vector<uint8_t>& contents,
                           Durability durability) {
  AtomicFileWriter writer(destination, durability);
  Status status = writer.Open();
  if (!status.ok()) return status;
  status = writer.Write(contents.data(), contents.size());
  if (!status.ok()) return status;
  return writer.Commit();
}

Status CopyIntoWriter(const std::string& source, AtomicFileWriter& writer) {
  Status status = CopyFileInto(source, writer);
  if (!status.ok()) writer.Discard();
  return status;
}

Status KeepAside(const std::string& path, std::string& kept) {
  kept.clear();
  bool unsupported = false;
  Status status = LinkBeside(path, kept, unsupported);
  if (status.ok() || !unsupported) return status;
  // No hard links here: a copy serves, at the cost of the bytes.
  AtomicFileWriter copy(path, Durability::kRegenerable);
  status = CopyIntoWriter(path, copy);
  if (status.ok()) status = copy.Finish();
  if (!status.ok()) return status;
  kept = copy.DetachFinished();
  return Status::Ok();
}

}  // namespace mwp
