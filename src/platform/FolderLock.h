#pragma once

// The lock that keeps two runs off one game folder.
//
//   FolderLock: TryAcquire, Acquire, Release

#include <cstdint>
#include <string>

#include "base/Status.h"

namespace mwp {

// An exclusive lock on a game folder, held from Acquire until the object goes
// away, so that two runs never work on one folder at once. The lock belongs to
// the process, not to a file: nothing is left behind in the folder, and the
// system releases it when the process dies. It is not reentrant.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock without waiting; `busy` is true when another process holds it.
  Status TryAcquire(const std::string& folder, bool& busy);
  // Waits until the lock is free and takes it.
  Status Acquire(const std::string& folder);
  void Release();

 private:
  Status Take(const std::string& folder, bool wait, bool& busy);

  intptr_t handle_ = -1;  // a descriptor or a handle, by system
};

}  // namespace mwp
