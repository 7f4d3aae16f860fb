// POSIX implementation of the file operations of Files.h.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/FilesInternal.h"

namespace mwp {

Status QueryPathKind(const std::string& path, PathKind& kind) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      kind = PathKind::kMissing;
      return Status::Ok();
    }
    return ErrnoStatus("Can't look up", path);
  }
  kind = S_ISREG(info.st_mode)   ? PathKind::kFile
         : S_ISDIR(info.st_mode) ? PathKind::kFolder
                                 : PathKind::kOther;
  return Status::Ok();
}

bool QueryFileLength(const std::string& path, uint64_t& length) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  length = static_cast<uint64_t>(info.st_size);
  return true;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirExists(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  struct stat info;
  return ::stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status MakeDirs(const std::string& path) {
  std::string prefix;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    prefix = path.substr(0, slash);
    start = slash + 1;
    if (prefix.empty() || DirExists(prefix)) continue;
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      return ErrnoStatus("Can't create directory", prefix);
    }
    if (!DirExists(prefix)) {
      errno = ENOTDIR;
      return ErrnoStatus("Can't create directory", prefix);
    }
  }
  return Status::Ok();
}

std::string SystemFullPath(const std::string& path) { return path; }

std::string AccessDeniedHint() { return ""; }

std::string VirtualStorePath(const std::string&) { return ""; }

std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string CurrentDirectoryWithSeparator() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "./";
    buffer.resize(buffer.size() * 2);
  }
  return WithTrailingSeparator(buffer.data());
}

namespace {

// A pipe, a device or a socket where a file is expected.
Status NotAFileStatus(const std::string& what, const std::string& path, mode_t mode) {
  const std::string reason = S_ISFIFO(mode)                   ? "it is a named pipe, not a file"
                             : S_ISCHR(mode) || S_ISBLK(mode) ? "it is a device, not a file"
                             : S_ISSOCK(mode)                 ? "it is a socket, not a file"
                                                              : "it is not a regular file";
  return Status::Error(StatusKind::kIo, what + " " + path + ": " + reason, reason);
}

// Opens `path` for reading without ever waiting (a pipe with no writer would
// block an ordinary open) and accepts only a regular file, whose length is
// returned in `size`. The descriptor is the caller's.
Status OpenRegularFile(const std::string& path, const std::string& what, int& fd, uint64_t& size) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoStatus("Can't open", path);
  struct stat info;
  Status status;
  if (::fstat(fd, &info) != 0) {
    status = ErrnoStatus(what, path);
  } else if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    status = ErrnoStatus(what, path);
  } else if (!S_ISREG(info.st_mode)) {
    status = NotAFileStatus(what, path, info.st_mode);
  } else {
    // Back to ordinary reads: for a regular file the flag means nothing, but
    // the descriptor may be handed to a stream.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<uint64_t>(info.st_size);
    return Status::Ok();
  }
  ::close(fd);
  fd = -1;
  return status;
}

}  // namespace

Status OpenForReading(const std::string& path, StdioFile& file) {
  int fd = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(path, "Can't open", fd, size);
  if (!status.ok()) return status;
  FILE* stream = ::fdopen(fd, "rb");
  if (stream == nullptr) {
    status = ErrnoStatus("Can't open", path);
    ::close(fd);
    return status;
  }
  file.Reset(stream);
  return Status::Ok();
}

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents, uint64_t limit) {
  int fd = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(path, "Can't read", fd, size);
  if (!status.ok()) return status;
  if (size > limit) {
    ::close(fd);
    return TooLongStatus(path, size, limit);
  }
  if (size > contents.max_size()) {
    ::close(fd);
    errno = EFBIG;
    return ErrnoStatus("Can't read", path);
  }
  contents.assign(static_cast<size_t>(size), 0);
  size_t filled = 0;
  while (filled < contents.size()) {
    ssize_t got = ::read(fd, contents.data() + filled, contents.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      status = ErrnoStatus("Can't read", path);
      ::close(fd);
      return status;
    }
    // A file that shrank while it was read ends where it ends now.
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  contents.resize(filled);
  ::close(fd);
  return Status::Ok();
}

Status ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return ErrnoStatus("Can't read the folder", folder);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int failure = errno;
  ::closedir(dir);
  if (failure != 0) {
    errno = failure;
    return ErrnoStatus("Can't read the folder", folder);
  }
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ErrnoStatus("Can't remove", path);
  return Status::Ok();
}

Status IsSameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  struct stat a;
  struct stat b;
  if (::stat(first.c_str(), &a) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Status::Ok() : ErrnoStatus("Can't look up", first);
  }
  if (::stat(second.c_str(), &b) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Status::Ok()
                                               : ErrnoStatus("Can't look up", second);
  }
  same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return Status::Ok();
}

Status AppendToFile(const std::string& path, const std::string& text) {
  // Without waiting, as a pipe with no reader would block an ordinary open.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return ErrnoStatus("Can't append to", path);
  struct stat info;
  Status status;
  if (::fstat(fd, &info) != 0) {
    status = ErrnoStatus("Can't append to", path);
  } else if (!S_ISREG(info.st_mode)) {
    status = NotAFileStatus("Can't append to", path, info.st_mode);
  }
  for (size_t written = 0; status.ok() && written < text.size();) {
    const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      if (step == 0) errno = ENOSPC;
      status = ErrnoStatus("Can't append to", path);
    } else {
      written += static_cast<size_t>(step);
    }
  }
  if (::close(fd) != 0 && status.ok()) status = ErrnoStatus("Can't append to", path);
  return status;
}

Status CheckWritable(const std::string& path) {
  // Looked at first: opening a pipe for writing fails, or waits, for want of
  // a reader, and that reason would say nothing.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return ErrnoStatus("Can't write", path);
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return ErrnoStatus("Can't write", path);
  }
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

Status RemoveEmptyFolder(const std::string& folder) {
  if (::rmdir(folder.c_str()) != 0 && errno != ENOENT) {
    return ErrnoStatus("Can't remove the folder", folder);
  }
  return Status::Ok();
}

Status RenameOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoStatus("Can't write", to);
  return Status::Ok();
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

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

// flock on the folder itself: nothing is created, and the kernel drops the
// lock with the last descriptor, also when the process is killed.
Status FolderLock::Take(const std::string& folder, bool wait, bool& busy) {
  Release();
  busy = false;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrnoStatus("Can't lock the folder", folder);
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) break;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && !wait) {
      busy = true;
      ::close(fd);
      return Status::Ok();
    }
    Status status = ErrnoStatus("Can't lock the folder", folder);
    ::close(fd);
    return status;
  }
  handle_ = fd;
  return Status::Ok();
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

Status AtomicFileWriter::Create() {
  Discard();
  struct stat info;
  if (::stat(destination_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return ErrnoStatus("Can't write", destination_);
  }
  const bool replaces = ::stat(destination_.c_str(), &info) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryNameBeside(destination_);
    // A new file gets what the umask leaves of 0666, as any program's would;
    // one that replaces another takes over its mode.
    int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return ErrnoStatus("Can't write", destination_);
    }
    // Left at 0600 the new file would shut every other user out of it, and
    // the game run as another user could not read it: a failure is an error.
    const mode_t mode =
        (info.st_mode & 07777) | (mark_ == ReadOnlyMark::kDropped ? S_IWUSR : mode_t{0});
    if (replaces && ::fchmod(fd, mode) != 0) {
      Status status = ErrnoStatus("Can't give the mode of the file it replaces to", destination_);
      ::close(fd);
      ::unlink(candidate.c_str());
      return status;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      Status status = ErrnoStatus("Can't write", destination_);
      ::close(fd);
      ::unlink(candidate.c_str());
      return status;
    }
    temporaryPath_ = candidate;
    finished_ = false;
    return Status::Ok();
  }
  errno = EEXIST;
  return ErrnoStatus("Can't write", destination_);
}

int SeekStream(FILE* stream, uint64_t position) {
  return ::fseeko(stream, static_cast<off_t>(position), SEEK_SET);
}

// The stream is flushed; its data goes to disk as the durability asks.
Status AtomicFileWriter::SyncAndCloseStream() {
  int fd = ::dup(::fileno(stream_));
  std::fclose(stream_);
  stream_ = nullptr;
  if (fd < 0) return ErrnoStatus("Can't write", destination_);
  return SyncAndClose(fd, destination_, durability_);
}

Status AtomicFileWriter::Publish() {
  if (!finished_ || temporaryPath_.empty()) {
    errno = EBADF;
    return ErrnoStatus("Can't write", destination_);
  }
  if (::rename(temporaryPath_.c_str(), destination_.c_str()) != 0) {
    Status status = ErrnoStatus("Can't write", destination_);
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

Status CopyIntoWriter(const std::string& source, AtomicFileWriter& writer) {
  int in = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(source, "Can't read", in, size);
  if (!status.ok()) return status;
  status = writer.Open();
  if (status.ok()) {
    // Nothing has gone through the stream's buffer yet, so its descriptor
    // can take the bytes directly.
    status = CopyContents(in, source, ::fileno(writer.stream()), writer.destination());
  }
  ::close(in);
  if (!status.ok()) {
    writer.Discard();
    return status;
  }
  return Status::Ok();
}

RandomAccessFile::~RandomAccessFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status RandomAccessFile::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return ErrnoStatus("Can't open", path);
  struct stat info;
  if (::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    errno = EISDIR;
    return ErrnoStatus("Can't open", path);
  }
  return Status::Ok();
}

Status RandomAccessFile::Size(uint64_t& size) const {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return ErrnoStatus("Can't read", path_);
  size = static_cast<uint64_t>(info.st_size);
  return Status::Ok();
}

Status RandomAccessFile::WriteAt(uint64_t position, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t done = ::pwrite(fd_, data, size, static_cast<off_t>(position));
    if (done < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("Can't write", path_);
    }
    if (done == 0) {
      errno = EIO;
      return ErrnoStatus("Can't write", path_);
    }
    data += done;
    size -= static_cast<size_t>(done);
    position += static_cast<uint64_t>(done);
  }
  return Status::Ok();
}

Status RandomAccessFile::ReadAt(uint64_t position, uint8_t* data, size_t size) const {
  while (size > 0) {
    ssize_t done = ::pread(fd_, data, size, static_cast<off_t>(position));
    if (done < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("Can't read", path_);
    }
    if (done == 0) {
      errno = EIO;
      return ErrnoStatus("Can't read", path_);
    }
    data += done;
    size -= static_cast<size_t>(done);
    position += static_cast<uint64_t>(done);
  }
  return Status::Ok();
}

Status RandomAccessFile::Sync() {
  if (fd_ < 0 || ::fsync(fd_) != 0) return ErrnoStatus("Can't write", path_);
  return Status::Ok();
}

Status RandomAccessFile::Close() {
  if (fd_ < 0) return Status::Ok();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return ErrnoStatus("Can't write", path_);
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
