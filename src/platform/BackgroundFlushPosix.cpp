// POSIX half of BackgroundFlush.h: a duplicate descriptor, and syncfs or fsync.
//
//   BackgroundFlush: HoldFile, FlushAndClose, Close

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/BackgroundFlush.h"
#include "platform/FileErrors.h"

namespace mwp {

bool BackgroundFlush::HoldFile(FILE* stream, intptr_t& file) {
  const int fd = ::fcntl(::fileno(stream), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  file = fd;
  return true;
}

// On Linux one syncfs a file system for the whole batch: each flush of the
// disk's cache costs a journal commit and a wait of its own, and a batch is
// what finished while the last one ran. Elsewhere an fsync a file; fsync
// rather than fdatasync, as a new file's length is part of what must be on
// disk, and the file system writes it either way.
void BackgroundFlush::FlushAndClose(std::vector<Flushing>& batch) {
#ifdef __linux__
  std::vector<std::pair<dev_t, Status>> synced;
#endif
  for (Flushing& flushing : batch) {
    const int fd = static_cast<int>(flushing.file);
#ifdef __linux__
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      flushing.status = ErrnoStatus("Can't write", flushing.named);
      continue;
    }
    // Only a regular file's data is the file system's to write; anything
    // else is asked alone.
    if (!S_ISREG(info.st_mode)) {
      if (::fsync(fd) != 0) flushing.status = ErrnoStatus("Can't write", flushing.named);
      continue;
    }
    auto it = std::find_if(synced.begin(), synced.end(),
                           [&info](const auto& device) { return device.first == info.st_dev; });
    if (it == synced.end()) {
      synced.emplace_back(info.st_dev, ::syncfs(fd) == 0
                                           ? Status::Ok()
                                           : ErrnoStatus("Can't write", flushing.named));
      it = synced.end() - 1;
    }
    flushing.status = it->second;
#else
    if (::fsync(fd) != 0) flushing.status = ErrnoStatus("Can't write", flushing.named);
#endif
  }
  for (Flushing& flushing : batch) {
    if (::close(static_cast<int>(flushing.file)) != 0 && flushing.status.ok()) {
      flushing.status = ErrnoStatus("Can't write", flushing.named);
    }
  }
}

void BackgroundFlush::Close(intptr_t file) { ::close(static_cast<int>(file)); }

}  // namespace mwp
