// The POSIX calls that more than one part of the file layer makes.
//
//   NotAFileStatus, OpenRegularFile

#include "platform/FileSystemPosix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileErrors.h"

namespace mwp {

Status NotAFileStatus(const std::string& what, const std::string& path, mode_t mode) {
  const std::string reason = NotAFileReason(S_ISDIR(mode)                    ? NotAFile::kFolder
                                            : S_ISFIFO(mode)                 ? NotAFile::kNamedPipe
                                            : S_ISCHR(mode) || S_ISBLK(mode) ? NotAFile::kDevice
                                            : S_ISSOCK(mode)                 ? NotAFile::kSocket
                                                                             : NotAFile::kOther);
  return Status::Error(StatusKind::kIo, what + " " + path + ": " + reason, reason);
}

Status OpenRegularFile(const std::string& path, const std::string& what, int& fd, uint64_t& size) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoStatus("Can't open", path);
  struct stat info;
  Status status;
  if (::fstat(fd, &info) != 0) {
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

}  // namespace mwp
