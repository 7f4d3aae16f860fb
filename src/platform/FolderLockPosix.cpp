// POSIX half of FolderLock.h: flock on the folder itself.
//
//   FolderLock: destruction, Release, Take

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileErrors.h"
#include "platform/FolderLock.h"

namespace mwp {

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

}  // namespace mwp
