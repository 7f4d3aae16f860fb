// The parts of the file layer that are the same on every system: the naming
// of temporary files, and what is built from each system's primitives.

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/Files.h"
#include "platform/FilesInternal.h"
#include "platform/PathSeparator.h"

namespace mwp {

// Writes files under temporary names beside their destinations, so that a destination changes only
// when a complete file is published over it. An AtomicFileWriter goes through Open, Write or
// WriteAt, and Finish; then Publish gives the file its final name, or DetachFinished hands the
// temporary file to the caller. Commit joins Finish and Publish, and Discard, which the destructor
// also runs, drops whatever is still owned. Failures are mostly reported through errno, so it has
// to be set before ErrnoStatus is called.
bool IsTemporaryName(const std::string& name) {
  constexpr size_t kMarkerLength = sizeof kTemporaryMarker - 1;
  // Must match the width to which TemporaryNameBeside pads its number, or its names are no longer
  // recognised.
  constexpr size_t kDigits = 6;
  // "." + at least one character + marker + digits
  if (name.size() < 2 + kMarkerLength + kDigits || name[0] != '.') return false;
  // The name is measured from its end, as the middle part varies: for ".a", the marker and
  // "000042", this index is 2.
  const size_t marker = name.size() - kDigits - kMarkerLength;
  if (name.compare(marker, kMarkerLength, kTemporaryMarker) != 0) return false;
  for (size_t i = name.size() - kDigits; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::string SystemReason(int errorNumber) { return std::strerror(errorNumber); }

Status TooLongStatus(const std::string& path, uint64_t length, uint64_t limit) {
  return Status::Error(StatusKind::kDamaged, path + " is " + std::to_string(length) +
                                                 " bytes long, more than such a file can be (" +
                                                 std::to_string(limit) + " bytes at most)");
}

Status ErrnoStatus(const std::string& what, const std::string& path) {
  // Saved first, because the string work below may change errno.
  const int error = errno;
  const std::string reason = SystemReason(error);
  const StatusKind kind = error == ENOENT                     ? StatusKind::kNotFound
                          : error == EACCES || error == EPERM ? StatusKind::kDenied
                                                              : StatusKind::kIo;
  return Status::Error(kind, what + " " + path + ": " + reason, reason);
}

StdioFile::~StdioFile() { Reset(nullptr); }

void StdioFile::Reset(FILE* file) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = file;
}

// A lock held elsewhere is no error here: the status is ok and `busy` is true, so a caller has to
// check both.
Status FolderLock::TryAcquire(const std::string& folder, bool& busy) {
  return Take(folder, false, busy);
}

Status FolderLock::Acquire(const std::string& folder) {
  bool busy = false;
  Status status = Take(folder, true, busy);
  // Only a lock that this process holds already can keep a waiting Take busy.
  if (status.ok() && busy) {
    return Status::Error("Can't lock the folder " + folder +
                         ": this program holds its lock already");
  }
  return status;
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const size_t separator = path.find_last_of("\\/");
#else
  const size_t separator = path.rfind('/');
#endif
  // The separator stays with the folder, so folder and name join up again to the same path: "a/b"
  // gives "a/", and a bare "b" gives an empty string.
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

// Only proposes a name and reserves nothing: the caller has to create the file exclusively and try
// another name when this one is taken.
std::string TemporaryNameBeside(const std::string& path) {
  static std::mt19937 generator{std::random_device{}()};
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  std::string digits = std::to_string(generator() % 1000000);
  // Pads to six digits: 42 becomes "000042".
  digits.insert(0, 6 - digits.size(), '0');
  return folder + "." + name + kTemporaryMarker + digits;
}

// Tests by really creating, finishing and removing a file, since permissions alone don't tell
// whether that works. The file is never published, so "write-check" itself never appears in the
// folder.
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
  // Taken from the writer so that the removal happens here, where its failure can be reported;
  // Discard would ignore it.
  const std::string created = probe.DetachFinished();
  status = RemoveFile(created);
  if (!status.ok()) {
    return Status::Error(StatusKind::kIo,
                         "Can't remove files in " + folder + ": " + status.reason(),
                         status.reason());
  }
  return Status::Ok();
}

// On success `kept` names a second file or link that the caller owns and has to remove or rename.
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
  // Without detaching, the destructor of `copy` would delete the file just made.
  kept = copy.DetachFinished();
  return Status::Ok();
}

AtomicFileWriter::AtomicFileWriter(std::string destination, Durability durability,
                                   ReadOnlyMark mark)
    : destination_(std::move(destination)), durability_(durability), mark_(mark) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// May be called in any state and more than once. After Publish or DetachFinished the temporary
// path is empty, so the file handed over is left alone.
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

// Gives an empty string unless Finish has succeeded; afterwards the caller owns the file.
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
    return ErrnoStatus("Can't write", destination_);
  }
  // Success means only that the stream took the bytes. A full disk may show up as late as Finish,
  // so its status has to be checked too.
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    return ErrnoStatus("Can't write", destination_);
  }
  return Status::Ok();
}

// Overwrites bytes already written, then returns to the end so that the next Write appends. With
// 100 bytes written, 4 bytes at position 0 leave the length at 100.
Status AtomicFileWriter::WriteAt(uint64_t position, const void* data, size_t size) {
  if (stream_ == nullptr) {
    errno = EBADF;
    return ErrnoStatus("Can't write", destination_);
  }
  errno = 0;
  if (SeekStream(stream_, position) != 0 ||
      (size != 0 && std::fwrite(data, 1, size, stream_) != size) ||
      std::fseek(stream_, 0, SEEK_END) != 0) {
    // The stream calls may fail without setting errno, and a zero would be reported as no error at
    // all.
    if (errno == 0) errno = EIO;
    return ErrnoStatus("Can't write", destination_);
  }
  return Status::Ok();
}

// Ends the writing whatever the outcome: on failure the temporary file is discarded, and on
// success it is closed and waits for Publish or DetachFinished. A second call fails with EBADF, as
// the stream is gone.
Status AtomicFileWriter::Finish() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return ErrnoStatus("Can't write", destination_);
  }
  // A stale errno from an earlier call must not pass for the reason here.
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    if (errno == 0) errno = EIO;
    Status status = ErrnoStatus("Can't write", destination_);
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

// On an early return the writer's destructor removes the temporary file, and the destination keeps
// its old contents.
Status WriteFileAtomically(const std::string& destination, const std::vector<uint8_t>& contents,
                           Durability durability) {
  AtomicFileWriter writer(destination, durability);
  Status status = writer.Open();
  if (!status.ok()) return status;
  status = writer.Write(contents.data(), contents.size());
  if (!status.ok()) return status;
  return writer.Commit();
}

}  // namespace mwp
