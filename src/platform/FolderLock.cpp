// The folder lock's parts that are the same on every system, built on each
// system's Take.
//
//   FolderLock: TryAcquire, Acquire

#include "platform/FolderLock.h"

namespace mwp {

Status FolderLock::TryAcquire(const std::string& folder, bool& busy) {
  return Take(folder, false, busy);
}

Status FolderLock::Acquire(const std::string& folder) {
  bool busy = false;
  Status status = Take(folder, true, busy);
  // Only a lock that this process holds already can keep a waiting Take busy.
  if (status.ok() && busy) {
    return Status::Error("Can't lock the folder " + folder +
                         ": this program holds its lock already");
  }
  return status;
}

}  // namespace mwp
