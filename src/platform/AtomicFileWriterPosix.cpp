// POSIX half of AtomicFileWriter.h, in the order of the header:
//
//   AtomicFileWriter: Create, WriteStreamAt, SyncAndCloseStream, Publish,
//                     CopyStaysInTheSystem, CopyIn, HandLinkToFlush
//   MakeDurableTogether, SyncFolders

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileSystemPosix.h"
#include "platform/FilesInternal.h"

namespace mwp {

Status AtomicFileWriter::Create() {
  Discard();
  struct stat info;
  if (::stat(destination_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return NotAFileStatus("Can't write", shown(), info.st_mode);
  }
  // The mode to take over. A file that is there but can't be looked at must
  // not pass for a new one: the game's own mode would be lost for good.
  const std::string& modeSource = ModeSource();
  const bool replaces = ::stat(modeSource.c_str(), &info) == 0;
  if (!replaces && (errno != ENOENT || !modeFrom_.empty())) {
    return ErrnoStatus("Can't learn the mode of", modeSource);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryNameBeside(destination_);
    // A new file gets what the umask leaves of 0666, as any program's would;
    // one that replaces another takes over its mode.
    int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return ErrnoStatus("Can't write", shown());
    }
    // Left at 0600 the new file would shut every other user out of it, and
    // the game run as another user could not read it: a failure is an error.
    const mode_t mode =
        (info.st_mode & 07777) | (mark_ == ReadOnlyMark::kDropped ? S_IWUSR : mode_t{0});
    if (replaces && ::fchmod(fd, mode) != 0) {
      Status status = ErrnoStatus("Can't give the mode of the file it replaces to", shown());
      ::close(fd);
      ::unlink(candidate.c_str());
      return status;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      Status status = ErrnoStatus("Can't write", shown());
      ::close(fd);
      ::unlink(candidate.c_str());
      return status;
    }
    temporaryPath_ = candidate;
    finished_ = false;
    return Status::Ok();
  }
  errno = EEXIST;
  return ErrnoStatus("Can't write", shown());
}

// pwrite, past the stream, once its buffer is emptied (the bytes written over
// may be in it): one call where a seek there and back would take three. The
// descriptor's offset, which the stream writes at, stays at the end.
int WriteStreamAt(FILE* stream, uint64_t position, const void* data, size_t size) {
  if (std::fflush(stream) != 0) return -1;
  const int fd = ::fileno(stream);
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size != 0) {
    const ssize_t done = ::pwrite(fd, bytes, size, static_cast<off_t>(position));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return -1;
    bytes += done;
    position += static_cast<uint64_t>(done);
    size -= static_cast<size_t>(done);
  }
  return 0;
}

namespace {

Status SyncAndClose(int fd, const std::string& path, Durability durability) {
  int synced = 0;
  if (durability == Durability::kBatched) {
#ifdef __linux__
    // Starts the write-back and returns at once; MakeDurableTogether waits.
    synced = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    synced = ::fsync(fd);
#endif
  }
  if (synced != 0) {
    Status status = ErrnoStatus("Can't write", path);
    ::close(fd);
    return status;
  }
  if (::close(fd) != 0) return ErrnoStatus("Can't write", path);
  return Status::Ok();
}

}  // namespace

// The stream is flushed; its data goes to disk as the durability asks.
Status AtomicFileWriter::SyncAndCloseStream() {
  int fd = ::dup(::fileno(stream_));
  std::fclose(stream_);
  stream_ = nullptr;
  if (fd < 0) return ErrnoStatus("Can't write", shown());
  // A file handed to the background flush is written back by its fsync.
  return SyncAndClose(fd, destination_, ticket_ != 0 ? Durability::kRegenerable : durability_);
}

Status AtomicFileWriter::Publish() {
  if (!finished_ || temporaryPath_.empty()) {
    errno = EBADF;
    return ErrnoStatus("Can't write", shown());
  }
  if (::rename(temporaryPath_.c_str(), destination_.c_str()) != 0) {
    Status status = ErrnoStatus("Can't write", shown());
    Discard();
    return status;
  }
  temporaryPath_.clear();
  finished_ = false;
  return Status::Ok();
}

namespace {

// Copies what is left of `in` to `out`. The kernel copies the bytes itself
// where it can, as cp does; otherwise they pass through a buffer.
Status CopyContents(int in, const std::string& source, int out, const std::string& destination) {
  bool kernelCopy = true;
  std::vector<uint8_t> chunk;
  for (;;) {
    ssize_t done = 0;
    if (kernelCopy) {
      done = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (done < 0 &&
          (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        continue;
      }
      if (done < 0 && errno == EINTR) continue;
      // copy_file_range does not tell which side failed.
      if (done < 0)
        return ErrnoStatus(errno == EIO ? "Can't read" : "Can't write",
                           errno == EIO ? source : destination);
      if (done == 0) return Status::Ok();
      continue;
    }
    if (chunk.empty()) chunk.resize(1 << 16);
    done = ::read(in, chunk.data(), chunk.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("Can't read", source);
    }
    if (done == 0) return Status::Ok();
    for (ssize_t written = 0; written < done;) {
      ssize_t step = ::write(out, chunk.data() + written, static_cast<size_t>(done - written));
      if (step < 0) {
        if (errno == EINTR) continue;
        return ErrnoStatus("Can't write", destination);
      }
      written += step;
    }
  }
}

}  // namespace

bool CopyStaysInTheSystem() { return true; }

Status AtomicFileWriter::CopyIn(const std::string& source) {
  int in = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(source, "Can't read", in, size);
  if (!status.ok()) return status;
  status = Open();
  if (status.ok()) {
    // Nothing has gone through the stream's buffer yet, so its descriptor
    // can take the bytes directly.
    status = CopyContents(in, source, ::fileno(stream_), shown());
  }
  ::close(in);
  return status;
}

// The new name must be on disk before the file's other name is replaced,
// and so must its data, which the game's own file may not have had there yet
// (a game copied in a moment ago): the flush's syncfs, or fsync, takes both.
// A name that can't be opened stays with MakeDurableTogether.
void AtomicFileWriter::HandLinkToFlush() {
  FILE* linked = std::fopen(temporaryPath_.c_str(), "rbe");
  if (linked == nullptr) return;
  ticket_ = flush_->Hand(linked, shown());
  std::fclose(linked);
}

// A file of the batch is new or replaces another only by a rename, so it is
// either its old self or its new one at every moment, as the folder's entry
// is; and since every new file's data is on disk before the first rename, a
// power cut at any moment leaves each file whole, old or new. That rests on
// syncfs's promise (all data of the file system written and the disk's cache
// flushed), not on any one file system's habit of flushing at a rename.
Status MakeDurableTogether(const std::vector<DurableFile>& files) {
  std::vector<dev_t> synced;
  for (const DurableFile& file : files) {
    struct stat info;
    if (::stat(file.path.c_str(), &info) != 0) return ErrnoStatus("Can't write", file.named);
    bool done = false;
    for (dev_t device : synced) done = done || device == info.st_dev;
    if (done) continue;
    int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ErrnoStatus("Can't write", file.named);
#ifdef __linux__
    // A file alone is waited for by itself, not with its whole file system.
    const int result = files.size() == 1 ? ::fsync(fd) : ::syncfs(fd);
#else
    const int result = ::fsync(fd);
#endif
    Status status = result == 0 ? Status::Ok() : ErrnoStatus("Can't write", file.named);
    ::close(fd);
    if (!status.ok()) return status;
#ifdef __linux__
    synced.push_back(info.st_dev);
#endif
  }
  return Status::Ok();
}

Status SyncFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoStatus("Can't write", folder);
    Status status = ::fsync(fd) == 0 ? Status::Ok() : ErrnoStatus("Can't write", folder);
    ::close(fd);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace mwp
