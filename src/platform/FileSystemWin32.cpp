// The Windows calls that more than one part of the file layer makes.
//
//   WindowsStatus, LastErrorStatus, IsAFolderStatus, IsMissingError
//   IsSeparator
//   OpenExisting, LookUpAttributes, IsFolder
//   At, Advance, WriteFully
//   CheckIsDiskFile

#include "platform/FileSystemWin32.h"

#include <cerrno>

#include "platform/FileErrors.h"
#include "platform/Win32Text.h"

namespace mwp {

// Turns Win32 error codes into Status values, and opens, looks up and writes files through the
// Windows API. Paths come in as UTF-8 and are converted to wide text at the call. A helper that
// returns bool or a HANDLE leaves the cause of a failure in the thread's last error, which
// LastErrorStatus can turn into a Status. Positioned writes carry their offset in an OVERLAPPED,
// which At builds and Advance moves on.
Status WindowsStatus(const std::string& what, const std::string& path, DWORD errorCode) {
  const std::string reason = WindowsReason(errorCode);
  const StatusKind kind = IsMissingError(errorCode) ? StatusKind::kNotFound
                          : errorCode == ERROR_SHARING_VIOLATION ||
                                  errorCode == ERROR_LOCK_VIOLATION ||
                                  errorCode == ERROR_USER_MAPPED_FILE
                              ? StatusKind::kInUse
                          : errorCode == ERROR_ACCESS_DENIED ? StatusKind::kDenied
                                                             : StatusKind::kIo;
  return Status::Error(kind, what + " " + path + ": " + reason, reason);
}

// Call this straight after the failing API call, as a later one may overwrite the thread's last
// error.
Status LastErrorStatus(const std::string& what, const std::string& path) {
  return WindowsStatus(what, path, GetLastError());
}

Status IsAFolderStatus(const std::string& what, const std::string& path) {
  const std::string reason = NotAFileReason(NotAFile::kFolder);
  return Status::Error(StatusKind::kIo, what + " " + path + ": " + reason, reason);
}

bool IsMissingError(DWORD errorCode) {
  return errorCode == ERROR_FILE_NOT_FOUND || errorCode == ERROR_PATH_NOT_FOUND;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags) {
  return CreateFileW(Utf8ToWide(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags,
                     nullptr);
}

bool LookUpAttributes(const std::string& path, DWORD& attributes) {
  attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // Opening with no access follows the link; backup semantics allow folders.
  Handle target(OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION information;
  if (!target.valid() || !GetFileInformationByHandle(target.get(), &information)) return false;
  attributes = information.dwFileAttributes;
  return true;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = 0;
  return LookUpAttributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Splits the position into two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
OVERLAPPED At(uint64_t position) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(position);
  overlapped.OffsetHigh = static_cast<DWORD>(position >> 32);
  return overlapped;
}

void Advance(OVERLAPPED& position, DWORD done) {
  // The halves are joined before adding so that a carry reaches the high one: Offset 0xFFFFFFFF
  // plus 1 gives Offset 0 and OffsetHigh one more.
  position = At(((static_cast<uint64_t>(position.OffsetHigh) << 32) | position.Offset) + done);
}

bool WriteFully(HANDLE handle, const uint8_t* data, size_t size, OVERLAPPED* position) {
  while (size > 0) {
    // WriteFile takes a 32-bit length, so a larger buffer goes out in steps of at most 1 GiB.
    const DWORD step = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(handle, data, step, &done, position)) return false;
    // A write that succeeds with no bytes would repeat forever, and it sets no error for the
    // caller to report.
    if (done == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += done;
    size -= done;
    // The next step must start after the bytes just written; without an OVERLAPPED the handle's
    // own file pointer does this.
    if (position != nullptr) Advance(*position, done);
  }
  return true;
}

Status CheckIsDiskFile(HANDLE file, const std::string& what, const std::string& path) {
  if (GetFileType(file) == FILE_TYPE_DISK) return Status::Ok();
  const std::string reason = NotAFileReason(NotAFile::kDeviceOrPipe);
  return Status::Error(StatusKind::kIo, what + " " + path + ": " + reason, reason);
}

}  // namespace mwp
