// POSIX implementation of the file operations of Files.h.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/Files.h"

namespace mwp {

std::string SystemReason(int errorNumber) { return std::strerror(errorNumber); }

Status ErrnoStatus(const std::string& what, const std::string& path) {
  const int error = errno;
  const std::string reason = SystemReason(error);
  const StatusKind kind = error == ENOENT ? StatusKind::kNotFound : StatusKind::kIo;
  return Status::Error(kind, what + " " + path + ": " + reason, reason);
}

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

StdioFile::~StdioFile() { Reset(nullptr); }

void StdioFile::Reset(FILE* file) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = file;
}

Status OpenForReading(const std::string& path, StdioFile& file) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return ErrnoStatus("Can't open", path);
  }
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return ErrnoStatus("Can't open", path);
  file.Reset(stream);
  return Status::Ok();
}

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoStatus("Can't open", path);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    Status status = ErrnoStatus("Can't read", path);
    ::close(fd);
    return status;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return ErrnoStatus("Can't read", path);
  }
  contents.clear();
  contents.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      Status status = ErrnoStatus("Can't read", path);
      ::close(fd);
      return status;
    }
    if (got == 0) break;
    contents.insert(contents.end(), chunk, chunk + got);
  }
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

Status CheckWritable(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoStatus("Can't write", path);
  ::close(fd);
  return Status::Ok();
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

Status FolderLock::TryAcquire(const std::string& folder, bool& busy) {
  return Take(folder, false, busy);
}

Status FolderLock::Acquire(const std::string& folder) {
  bool busy = false;
  return Take(folder, true, busy);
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

std::string TemporaryNameBeside(const std::string& destination) {
  static std::mt19937 generator{std::random_device{}()};
  size_t slash = destination.rfind('/');
  std::string folder = slash == std::string::npos ? "" : destination.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  std::string digits = std::to_string(generator() % 1000000);
  digits.insert(0, 6 - digits.size(), '0');
  return folder + "." + name + kTemporaryMarker + digits;
}

Status SyncAndClose(int fd, const std::string& path, Durability durability) {
  if (durability == Durability::kSynced && ::fsync(fd) != 0) {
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
    if (replaces) ::fchmod(fd, info.st_mode & 07777);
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

Status AtomicFileWriter::Write(const void* data, size_t size) {
  if (stream_ == nullptr) {
    errno = EBADF;
    return ErrnoStatus("Can't write", destination_);
  }
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    return ErrnoStatus("Can't write", destination_);
  }
  return Status::Ok();
}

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
  int fd = ::dup(::fileno(stream_));
  std::fclose(stream_);
  stream_ = nullptr;
  if (fd < 0) {
    Status status = ErrnoStatus("Can't write", destination_);
    Discard();
    return status;
  }
  Status synced = SyncAndClose(fd, destination_, durability_);
  if (!synced.ok()) {
    Discard();
    return synced;
  }
  finished_ = true;
  return Status::Ok();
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
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ErrnoStatus("Can't open", source);
  struct stat info;
  if (::fstat(in, &info) != 0) {
    Status status = ErrnoStatus("Can't read", source);
    ::close(in);
    return status;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(in);
    errno = EISDIR;
    return ErrnoStatus("Can't read", source);
  }
  Status status = writer.Open();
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
  return writer.Finish();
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

Status ClearReadOnlyMark(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return ErrnoStatus("Can't read", path);
  if ((info.st_mode & S_IWUSR) != 0) return Status::Ok();
  if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) {
    return ErrnoStatus("Can't change the read-only mark of", path);
  }
  return Status::Ok();
}

}  // namespace mwp
