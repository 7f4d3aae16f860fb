// POSIX half of FileReplacement.h, in the order of the header:
//
//   CheckWritable, CheckReplaceable
//   LinkBeside (for KeepAside), RenameOver
//   IsMarkedReadOnly, SetReadOnlyMark

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"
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

Status LinkBeside(const std::string& path, const std::string& beside, std::string& link,
                  bool& unsupported) {
  unsupported = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryNameBeside(beside);
    // The file that a symbolic link names, as on every other system, not
    // the link itself, as Linux's link() would take.
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
