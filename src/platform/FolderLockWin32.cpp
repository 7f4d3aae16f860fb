// Windows half of FolderLock.h: a named mutex per folder.
//
//   FolderLock: destruction, Release, Take

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/FileSystemWin32.h"
#include "platform/FolderLock.h"

namespace mwp {

namespace {

// The folder locks that this process holds, by handle, with the mutex names.
// A Windows mutex may be taken again by the thread that owns it, which a
// second lock on the same folder must not do.
std::mutex heldLocksGuard;
std::map<intptr_t, std::wstring> heldLocks;

// Named by the folder's identity, its volume's serial number and its file ID,
// so that every spelling of one folder (a link to it, a \\?\ path, a
// second drive letter, a short name) takes the same lock. Those are numbers,
// written in hexadecimal digits: the name holds no backslash and stays short.
bool FolderLockName(const std::string& folder, std::wstring& name) {
  Handle handle(OpenExisting(folder, 0, FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION identity;
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &identity)) return false;
  if ((identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  const uint64_t id =
      (static_cast<uint64_t>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
  std::wstring digits(24, L'0');
  uint64_t serial = identity.dwVolumeSerialNumber;
  for (size_t i = 8; i-- > 0; serial >>= 4) digits[i] = L"0123456789abcdef"[serial & 15];
  uint64_t file = id;
  for (size_t i = 24; i-- > 8; file >>= 4) digits[i] = L"0123456789abcdef"[file & 15];
  name = L"Local\\MorvessanWidescreenPatch-" + digits;
  return true;
}

}  // namespace

FolderLock::~FolderLock() { Release(); }

// The mutex belongs to the thread that took it: Release must run on that thread.
void FolderLock::Release() {
  if (handle_ == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  {
    std::lock_guard<std::mutex> guard(heldLocksGuard);
    heldLocks.erase(handle_);
  }
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  handle_ = -1;
}

// A named mutex per folder: nothing is created in the folder, and the system
// hands the mutex on when the process that holds it dies.
Status FolderLock::Take(const std::string& folder, bool wait, bool& busy) {
  Release();
  busy = false;
  DWORD attributes = 0;
  if (!LookUpAttributes(folder, attributes))
    return LastErrorStatus("Can't lock the folder", folder);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return WindowsStatus("Can't lock the folder", folder, ERROR_DIRECTORY);
  }
  std::wstring name;
  if (!FolderLockName(folder, name)) return LastErrorStatus("Can't lock the folder", folder);
  Handle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  if (!mutex.valid()) return LastErrorStatus("Can't lock the folder", folder);
  const DWORD waited = WaitForSingleObject(mutex.get(), wait ? INFINITE : 0);
  if (waited == WAIT_TIMEOUT) {
    busy = true;
    return Status::Ok();
  }
  // An abandoned mutex was held by a process that died: it is ours now.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    return LastErrorStatus("Can't lock the folder", folder);
  }
  std::lock_guard<std::mutex> guard(heldLocksGuard);
  for (const auto& held : heldLocks) {
    if (held.second == name) {
      ReleaseMutex(mutex.get());
      busy = true;
      return Status::Ok();
    }
  }
  handle_ = reinterpret_cast<intptr_t>(mutex.release());
  heldLocks[handle_] = name;
  return Status::Ok();
}

}  // namespace mwp
