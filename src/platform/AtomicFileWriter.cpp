// The atomic writer's parts that are the same on every system, built on each
// system's primitives.
//
//   AtomicFileWriter: construction, Discard, DetachFinished, Write, WriteAt,
//                     Finish, Open, CopyFrom, LinkFrom
//   WriteFileAtomically

#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <utility>

#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FilesInternal.h"

namespace mwp {

AtomicFileWriter::AtomicFileWriter(std::string destination, Durability durability,
                                   ReadOnlyMark mark)
    : destination_(std::move(destination)), durability_(durability), mark_(mark) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  // The flush lets go of the file before it is removed.
  if (flush_ != nullptr) flush_->Withdraw(ticket_);
  ticket_ = 0;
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
  ticket_ = 0;  // the caller owns the file now; a flush under way goes on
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
  if (size != 0 && WriteStreamAt(stream_, position, data, size) != 0) {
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
  if (durability_ == Durability::kBatched && flush_ != nullptr) {
    flush_->Withdraw(ticket_);
    ticket_ = flush_->Hand(stream_, shown());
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

Status AtomicFileWriter::CopyFrom(const std::string& source) {
  Status status = CopyIn(source);
  if (!status.ok()) Discard();
  return status;
}

Status AtomicFileWriter::LinkFrom(const std::string& source, bool& unsupported) {
  Discard();
  std::string link;
  Status status = LinkBeside(source, destination_, link, unsupported);
  if (!status.ok()) {
    return Status::Error(status.kind(), "Can't write " + shown() + ": " + status.reason(),
                         status.reason());
  }
  temporaryPath_ = std::move(link);
  finished_ = true;
  if (durability_ == Durability::kBatched && flush_ != nullptr) HandLinkToFlush();
  return Status::Ok();
}

Status WriteFileAtomically(const std::string& destination, const std::vector<uint8_t>& contents) {
  AtomicFileWriter writer(destination, Durability::kBatched);
  Status status = writer.Open();
  if (status.ok()) status = writer.Write(contents.data(), contents.size());
  if (status.ok()) status = writer.Finish();
  if (status.ok()) status = MakeDurableTogether({{writer.temporaryPath(), destination}});
  if (status.ok()) status = writer.Publish();
  if (status.ok())
    status = SyncFolders({FolderOf(destination).empty() ? "." : FolderOf(destination)});
  return status;
}

}  // namespace mwp
