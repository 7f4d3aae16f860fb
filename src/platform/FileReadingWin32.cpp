// Windows half of FileReading.h, in the order of the header:
//
//   ReadWholeFile, ReadFileEnd, AppendToFile, ListFolder, OpenForReading

#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FileSystemWin32.h"
#include "platform/FilesInternal.h"
#include "platform/Win32Text.h"

namespace mwp {

// The folder, open, disk file and length checks all come before the buffer is touched, so a
// refusal by any of them leaves the contents unchanged. A read that fails later leaves a buffer of
// the full size, only partly filled.
Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents, uint64_t limit) {
  if (IsFolder(path)) return IsAFolderStatus("Can't read", path);
  Handle file(OpenExisting(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) return LastErrorStatus("Can't open", path);
  Status status = CheckIsDiskFile(file.get(), "Can't read", path);
  if (!status.ok()) return status;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return LastErrorStatus("Can't read", path);
  // QuadPart is signed, so it is cast to compare with the unsigned limit.
  if (static_cast<uint64_t>(size.QuadPart) > limit) {
    return TooLongStatus(path, static_cast<uint64_t>(size.QuadPart), limit);
  }
  // Also keeps the cast to size_t below from cutting off high bits where size_t has 32 bits.
  if (static_cast<uint64_t>(size.QuadPart) > contents.max_size()) {
    return WindowsStatus("Can't read", path, ERROR_FILE_TOO_LARGE);
  }
  contents.assign(static_cast<size_t>(size.QuadPart), 0);
  size_t filled = 0;
  while (filled < contents.size()) {
    const size_t left = contents.size() - filled;
    // ReadFile counts in a 32-bit DWORD, so a step is at most 1 GiB: a file of 2.5 GiB takes steps
    // of 1, 1 and 0.5 GiB when each is filled.
    const DWORD step = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(file.get(), contents.data() + filled, step, &got, nullptr)) {
      return LastErrorStatus("Can't read", path);
    }
    // A file that shrank while it was read ends where it ends now.
    if (got == 0) break;
    filled += got;
  }
  contents.resize(filled);
  return Status::Ok();
}

Status ReadFileEnd(const std::string& path, uint64_t length, std::vector<uint8_t>& contents,
                   uint64_t& start) {
  if (IsFolder(path)) return IsAFolderStatus("Can't read", path);
  Handle file(OpenExisting(path, GENERIC_READ));
  if (!file.valid()) return LastErrorStatus("Can't open", path);
  Status status = CheckIsDiskFile(file.get(), "Can't read", path);
  if (!status.ok()) return status;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return LastErrorStatus("Can't read", path);
  const uint64_t total = static_cast<uint64_t>(size.QuadPart);
  // With a length of 300, a total of 1000 starts at 700 and a total of 200 at 0, without the
  // unsigned subtraction wrapping.
  start = total > length ? total - length : 0;
  if (total - start > contents.max_size()) {
    return WindowsStatus("Can't read", path, ERROR_FILE_TOO_LARGE);
  }
  contents.assign(static_cast<size_t>(total - start), 0);
  // The reads take their offset from this structure, not from the handle's file pointer. That
  // changes how the end shows itself: ReadFile given an OVERLAPPED fails with ERROR_HANDLE_EOF,
  // where the plain call in ReadWholeFile succeeds with zero bytes.
  OVERLAPPED position = At(start);
  size_t filled = 0;
  while (filled < contents.size()) {
    const size_t left = contents.size() - filled;
    const DWORD step = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(file.get(), contents.data() + filled, step, &got, &position)) {
      // A file that shrank while it was read ends where it ends now.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastErrorStatus("Can't read", path);
    }
    if (got == 0) break;
    filled += got;
    // ReadFile doesn't move the offset in the structure; without this step the next read would
    // fetch the same bytes again.
    Advance(position, got);
  }
  contents.resize(filled);
  return Status::Ok();
}

Status AppendToFile(const std::string& path, const std::string& text) {
  if (IsFolder(path)) return IsAFolderStatus("Can't append to", path);
  // Append-only access: every write lands at the end, even beside another
  // process adding to the same file.
  Handle file(CreateFileW(Utf8ToWide(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastErrorStatus("Can't append to", path);
  Status status = CheckIsDiskFile(file.get(), "Can't append to", path);
  // Nothing is written unless the disk file check passed. Empty text skips the loop, but
  // OPEN_ALWAYS has already created a missing file.
  for (size_t written = 0; status.ok() && written < text.size();) {
    const size_t left = text.size() - written;
    const DWORD step = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteFile(file.get(), text.data() + written, step, &put, nullptr)) {
      status = LastErrorStatus("Can't append to", path);
    } else if (put == 0) {
      // A write that succeeds with no bytes would otherwise repeat forever, so it is reported as a
      // full disk.
      status = WindowsStatus("Can't append to", path, ERROR_DISK_FULL);
    }
    // Reached after a failure too, but the loop then ends on the status.
    written += put;
  }
  return status;
}

Status ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW entry;
  // The search takes a pattern, not a folder: without the star it would find the folder's own
  // entry instead of what is in it.
  const std::wstring pattern = Utf8ToWide(WithTrailingSeparator(folder)) + L"*";
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // Kept at once, as DirExists may change the last error.
    const DWORD error = GetLastError();
    // A drive's root has no "." or "..", so an empty one has no entries at all.
    if (error == ERROR_FILE_NOT_FOUND && DirExists(folder)) return Status::Ok();
    return WindowsStatus("Can't read the folder", folder, error);
  }
  DWORD error = ERROR_SUCCESS;
  // FindFirstFileW has already filled in the first entry, so it is handled before the next is
  // asked for.
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(WideToUtf8(name));
  } while (FindNextFileW(search, &entry));
  // FindNextFileW returns false both at the end and on a failure; the code is read before
  // FindClose can change it, and only ERROR_NO_MORE_FILES means that the list is complete.
  error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return WindowsStatus("Can't read the folder", folder, error);
  return Status::Ok();
}

Status OpenForReading(const std::string& path, StdioFile& file) {
  // Asked first because _wfopen on a folder reports only that access is denied.
  if (IsFolder(path)) return IsAFolderStatus("Can't open", path);
  // The runtime keeps the system's own error code beside errno.
  _doserrno = 0;
  FILE* stream = _wfopen(Utf8ToWide(path).c_str(), L"rb");
  if (stream == nullptr) {
    // Having been zeroed before the open, a nonzero value comes from this call; when the system
    // gave no code, errno supplies the reason.
    return _doserrno != 0 ? WindowsStatus("Can't open", path, _doserrno)
                          : ErrnoStatus("Can't open", path);
  }
  // Only a successful open gets here, so after a failure the caller's previous stream is still
  // open.
  file.Reset(stream);
  return Status::Ok();
}

}  // namespace mwp
