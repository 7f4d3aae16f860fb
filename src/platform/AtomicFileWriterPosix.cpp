// POSIX half of AtomicFileWriter.h, in the order of the header:
//
//   CheckWritable, CheckReplaceable
//   AtomicFileWriter: Create, SeekStream, SyncAndCloseStream, Publish
//   CopyFileInto (for CopyIntoWriter)
//   LinkBeside (for KeepAside), RenameOver
//   MakeDurableTogether, SyncFolders
//   IsMarkedReadOnly, SetReadOnlyMark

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

Status CheckWritable(const std::string& path) {
  // Looked at first: opening a pipe for writing fails, or waits, for want of
  // a reader, and that reason would say nothing.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return ErrnoStatus("Can't write", path);
  if (!S_ISREG(info.st_mode)) return NotAFileStatus("Can't write", path, info.st_mode);
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoStatus("Can't write", path);
  ::close(fd);
  return Status::Ok();
}

Status CheckReplaceable(const std::string& path, ReadOnlyMark mark) {
  if (mark == ReadOnlyMark::kCarried) {
    Status status = CheckWritable(path);
    if (!status.ok()) return status;
  }
  struct stat file;
  struct stat folder;
  const std::string parent = FolderOf(path).empty() ? "." : FolderOf(path);
  if (::lstat(path.c_str(), &file) != 0) return ErrnoStatus("Can't look up", path);
  if (::stat(parent.c_str(), &folder) != 0) return ErrnoStatus("Can't look up", parent);
  // A rename replaces the name, not what a link points to; only the name's own
  // folder and owner matter.
  if (file.st_dev != folder.st_dev) {
    errno = EBUSY;
    return Status::Error(StatusKind::kIo,
                         "Can't replace " + path +
                             ": it is a mount point of its own, which only the system can replace",
                         SystemReason(EBUSY));
  }
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user &&
      folder.st_uid != user) {
    errno = EPERM;
    return Status::Error(StatusKind::kIo,
                         "Can't replace " + path +
                             ": it belongs to another user, in a folder where only a file's "
                             "owner may replace it",
                         SystemReason(EPERM));
  }
  return Status::Ok();
}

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

int SeekStream(FILE* stream, uint64_t position) {
  return ::fseeko(stream, static_cast<off_t>(position), SEEK_SET);
}

namespace {

Status SyncAndClose(int fd, const std::string& path, Durability durability) {
  int synced = 0;
  if (durability == Durability::kSynced) {
    synced = ::fsync(fd);
  } else if (durability == Durability::kBatched) {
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
  return SyncAndClose(fd, destination_, durability_);
}

namespace {

// Makes a completed rename durable; a failure here loses nothing, so it is not reported.
void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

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
  if (durability_ == Durability::kSynced) SyncFolderOf(destination_);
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

Status CopyFileInto(const std::string& source, AtomicFileWriter& writer) {
  int in = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(source, "Can't read", in, size);
  if (!status.ok()) return status;
  status = writer.Open();
  if (status.ok()) {
    // Nothing has gone through the stream's buffer yet, so its descriptor
    // can take the bytes directly.
    status = CopyContents(in, source, ::fileno(writer.stream()), writer.shown());
  }
  ::close(in);
  return status;
}

Status LinkBeside(const std::string& path, std::string& link, bool& unsupported) {
  unsupported = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryNameBeside(path);
    if (::link(path.c_str(), candidate.c_str()) == 0) {
      link = candidate;
      return Status::Ok();
    }
    if (errno == EEXIST) continue;
    // EPERM is what FAT and exFAT answer; EXDEV, a file that is a mount of
    // its own; EMLINK, a file with as many links as the system allows.
    unsupported = errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EXDEV ||
                  errno == EMLINK;
    return ErrnoStatus("Can't keep a second name for", path);
  }
  errno = EEXIST;
  return ErrnoStatus("Can't keep a second name for", path);
}

Status RenameOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoStatus("Can't write", to);
  return Status::Ok();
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
    const int result = ::syncfs(fd);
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

Status IsMarkedReadOnly(const std::string& path, bool& readOnly) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return ErrnoStatus("Can't read", path);
  readOnly = (info.st_mode & S_IWUSR) == 0;
  return Status::Ok();
}

Status SetReadOnlyMark(const std::string& path, bool marked) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return ErrnoStatus("Can't read", path);
  if (((info.st_mode & S_IWUSR) == 0) == marked) return Status::Ok();
  const mode_t mode =
      marked ? (info.st_mode & 07777 & ~S_IWUSR) : ((info.st_mode & 07777) | S_IWUSR);
  if (::chmod(path.c_str(), mode) != 0) {
    return ErrnoStatus("Can't change the read-only mark of", path);
  }
  return Status::Ok();
}

}  // namespace mwp
