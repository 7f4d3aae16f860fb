// POSIX half of BackgroundFlush.h: a duplicate descriptor, and fsync.
//
//   BackgroundFlush: HoldFile, FlushAndClose, Close

#include <fcntl.h>
#include <unistd.h>

#include "platform/BackgroundFlush.h"
#include "platform/FileErrors.h"

namespace mwp {

bool BackgroundFlush::HoldFile(FILE* stream, intptr_t& file) {
  const int fd = ::fcntl(::fileno(stream), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  file = fd;
  return true;
}

// fsync rather than fdatasync: a new file's length is part of what must be
// on disk, and the file system writes it either way.
Status BackgroundFlush::FlushAndClose(intptr_t file, const std::string& named) {
  const int fd = static_cast<int>(file);
  Status status = ::fsync(fd) == 0 ? Status::Ok() : ErrnoStatus("Can't write", named);
  if (::close(fd) != 0 && status.ok()) status = ErrnoStatus("Can't write", named);
  return status;
}

void BackgroundFlush::Close(intptr_t file) { ::close(static_cast<int>(file)); }

}  // namespace mwp
