#pragma once

// The Windows calls that more than one part of the file layer makes, each
// once. Paths are UTF-8 inside the tool and UTF-16 at the Windows API; the
// reasons in messages are the system's own texts.
//
//   WindowsStatus, LastErrorStatus, IsAFolderStatus, IsMissingError
//                                  errors, with their kinds
//   IsSeparator
//   Handle, kShareAll, OpenExisting, LookUpAttributes, IsFolder
//                                  files opened and looked up
//   At, Advance, WriteFully        writes at a position
//   CheckIsDiskFile                the refusal of a device or a pipe

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/Status.h"

namespace mwp {

// "<what> <path>: <reason>" for the Windows error `errorCode`, of the kind
// that the error tells: missing, in use, denied, or any other failure.
Status WindowsStatus(const std::string& what, const std::string& path, DWORD errorCode);
// "<what> <path>: <reason>" from the calling thread's last Windows error.
Status LastErrorStatus(const std::string& what, const std::string& path);
// A folder where a file is expected gets the same reason as on other systems.
Status IsAFolderStatus(const std::string& what, const std::string& path);
// A file or a folder that is not there, or a folder on the way to it.
bool IsMissingError(DWORD errorCode);

bool IsSeparator(char c);

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Hands the handle over to the caller.
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// Other programs may read, write, rename and delete a file while the tool has
// it open, as they may on other systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an existing file or, with FILE_FLAG_BACKUP_SEMANTICS, a folder.
HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL);

// The attributes of what `path` names, after links: a link's own attributes
// say only that it is a link. False with the last error set when there is
// nothing or the system cannot tell.
bool LookUpAttributes(const std::string& path, DWORD& attributes);
bool IsFolder(const std::string& path);

// The OVERLAPPED that names `position` for ReadFile and WriteFile.
OVERLAPPED At(uint64_t position);
// Moves `position` on by `done` bytes.
void Advance(OVERLAPPED& position, DWORD done);
// Writes exactly `size` bytes, at `position` when given, or fails.
bool WriteFully(HANDLE handle, const uint8_t* data, size_t size, OVERLAPPED* position = nullptr);

// A device or a pipe where a file is expected (a name such as "CON" or a
// path into \\.\pipe\): refused before anything is read from it.
Status CheckIsDiskFile(HANDLE file, const std::string& what, const std::string& path);

}  // namespace mwp
