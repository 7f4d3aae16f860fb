// The errors of the file layer from errno, the same on every system (the
// Windows halves turn their own error codes into a Status beside these).

#include "platform/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace mwp {

std::string SystemReason(int errorNumber) { return std::strerror(errorNumber); }

Status ErrnoStatus(const std::string& what, const std::string& path) {
  const int error = errno;
  const std::string reason = SystemReason(error);
  const StatusKind kind = error == ENOENT                     ? StatusKind::kNotFound
                          : error == EACCES || error == EPERM ? StatusKind::kDenied
                                                              : StatusKind::kIo;
  return Status::Error(kind, what + " " + path + ": " + reason, reason);
}

std::string NotAFileReason(NotAFile what) {
  switch (what) {
    case NotAFile::kFolder:
      return "it is a folder, not a file";
    case NotAFile::kNamedPipe:
      return "it is a named pipe, not a file";
    case NotAFile::kDevice:
      return "it is a device, not a file";
    case NotAFile::kSocket:
      return "it is a socket, not a file";
    case NotAFile::kDeviceOrPipe:
      return "it is a device or a pipe, not a file";
    case NotAFile::kOther:
      break;
  }
  return "it is a pipe, a device or a socket, not a file";
}

}  // namespace mwp
