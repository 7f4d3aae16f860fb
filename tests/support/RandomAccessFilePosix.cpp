// POSIX half of RandomAccessFile.h.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileErrors.h"
#include "support/RandomAccessFile.h"

namespace mwp::testing_support {

// Drops a failed close, since a destructor has no way to return it; a test that must know whether
// the close succeeded calls Close() first.
RandomAccessFile::~RandomAccessFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status RandomAccessFile::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  // A folder is refused in the file layer's own words, as on Windows.
  const std::string folder = NotAFileReason(NotAFile::kFolder);
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // open() refuses a folder with EISDIR because O_RDWR asks for write access.
  if (fd_ < 0 && errno == EISDIR) {
    return Status::Error(StatusKind::kIo, "Can't open " + path + ": " + folder, folder);
  }
  if (fd_ < 0) return ErrnoStatus("Can't open", path);
  struct stat info;
  if (::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return Status::Error(StatusKind::kIo, "Can't open " + path + ": " + folder, folder);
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
  // One pwrite() may take less than asked, so the rest follows in further rounds: if 4 of 10 bytes
  // are taken, the next round writes 6 at position + 4. What earlier rounds wrote stays in the
  // file when a later one fails.
  while (size > 0) {
    ssize_t done = ::pwrite(fd_, data, size, static_cast<off_t>(position));
    if (done < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("Can't write", path_);
    }
    if (done == 0) {
      // A return of 0 sets no errno, so one is put there for ErrnoStatus to report.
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
    // 0 means the end of the file: a range that reaches past it is an error, not a short read.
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
  // Cleared before the close, so that neither the destructor nor a second Close() closes the same
  // number again, even when close() fails.
  fd_ = -1;
  if (::close(fd) != 0) return ErrnoStatus("Can't write", path_);
  return Status::Ok();
}

}  // namespace mwp::testing_support
