// Windows half of RandomAccessFile.h.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/FileErrors.h"
#include "platform/FileSystemWin32.h"
#include "support/RandomAccessFile.h"

namespace mwp::testing_support {

namespace {

// Reads exactly `size` bytes, at `position` when given, or fails.
bool ReadFully(HANDLE handle, uint8_t* data, size_t size, OVERLAPPED* position = nullptr) {
  while (size > 0) {
    // ReadFile counts in a DWORD, which a size_t may exceed, so a step is capped at 1 GiB; 2.5 GiB
    // take at least three steps.
    const DWORD step = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!ReadFile(handle, data, step, &done, position)) return false;
    if (done == 0) {
      // ReadFile can succeed with 0 bytes at the end of a file. The error is set by hand because
      // ReadAt reports the thread's last error.
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    data += done;
    size -= done;
    // ReadFile leaves the offset in the structure as it was, so it has to be moved on for the next
    // round.
    if (position != nullptr) Advance(*position, done);
  }
  return true;
}

}  // namespace

// fd_ is a descriptor of the runtime that owns the Windows handle, so that
// the class looks the same on every system.
RandomAccessFile::~RandomAccessFile() {
  if (fd_ >= 0) _close(fd_);
}

namespace {

// The descriptor keeps owning the handle returned here, so a caller must not close it. The callers
// check fd_ for -1 before they ask.
HANDLE DescriptorHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

Status RandomAccessFile::Open(const std::string& path) {
  if (fd_ >= 0) _close(fd_);
  // Reset at once, so that the early returns below leave a closed object and not a stale
  // descriptor.
  fd_ = -1;
  path_ = path;
  if (IsFolder(path)) return IsAFolderStatus("Can't open", path);
  Handle file(OpenExisting(path, GENERIC_READ | GENERIC_WRITE));
  if (!file.valid()) return LastErrorStatus("Can't open", path);
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDWR | _O_BINARY);
  if (fd_ < 0) return ErrnoStatus("Can't open", path);
  // Given up only once the descriptor exists: from then on _close() closes the handle, and a
  // second owner would close it twice.
  file.release();
  return Status::Ok();
}

Status RandomAccessFile::Size(uint64_t& size) const {
  LARGE_INTEGER value;
  if (fd_ < 0) return WindowsStatus("Can't read", path_, ERROR_INVALID_HANDLE);
  if (!GetFileSizeEx(DescriptorHandle(fd_), &value)) return LastErrorStatus("Can't read", path_);
  size = static_cast<uint64_t>(value.QuadPart);
  return Status::Ok();
}

Status RandomAccessFile::WriteAt(uint64_t position, const uint8_t* data, size_t size) {
  if (fd_ < 0) return WindowsStatus("Can't write", path_, ERROR_INVALID_HANDLE);
  // The position travels with the call, so it doesn't depend on where an earlier read or write
  // left the file pointer.
  OVERLAPPED at = At(position);
  if (!WriteFully(DescriptorHandle(fd_), data, size, &at)) {
    return LastErrorStatus("Can't write", path_);
  }
  return Status::Ok();
}

Status RandomAccessFile::ReadAt(uint64_t position, uint8_t* data, size_t size) const {
  if (fd_ < 0) return WindowsStatus("Can't read", path_, ERROR_INVALID_HANDLE);
  OVERLAPPED at = At(position);
  if (!ReadFully(DescriptorHandle(fd_), data, size, &at)) {
    return LastErrorStatus("Can't read", path_);
  }
  return Status::Ok();
}

Status RandomAccessFile::Sync() {
  if (fd_ < 0) return WindowsStatus("Can't write", path_, ERROR_INVALID_HANDLE);
  if (!FlushFileBuffers(DescriptorHandle(fd_))) return LastErrorStatus("Can't write", path_);
  return Status::Ok();
}

Status RandomAccessFile::Close() {
  if (fd_ < 0) return Status::Ok();
  int fd = fd_;
  fd_ = -1;
  if (_close(fd) != 0) return ErrnoStatus("Can't write", path_);
  return Status::Ok();
}

}  // namespace mwp::testing_support
