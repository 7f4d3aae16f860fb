// Windows half of AtomicFileWriter.h, in the order of the header:
//
//   AtomicFileWriter: Create, WriteStreamAt, SyncAndCloseStream, Publish,
//                     CopyStaysInTheSystem, CopyIn, HandLinkToFlush
//   MakeDurableTogether, SyncFolders

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileSystemWin32.h"
#include "platform/FilesInternal.h"
#include "platform/Win32Text.h"

namespace mwp {

namespace {

HANDLE StreamHandle(FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// The attributes that a replacing file takes over from the one it replaces.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

Status AtomicFileWriter::Create() {
  Discard();
  if (IsFolder(destination_)) return IsAFolderStatus("Can't write", shown());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryNameBeside(destination_);
    Handle file(CreateFileW(Utf8ToWide(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return WindowsStatus("Can't write", shown(), error);
    }
    // The runtime's descriptor, and then its stream, take the handle over and close it.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      Status status = ErrnoStatus("Can't write", shown());
      CloseHandle(file.release());
      DeleteFileW(Utf8ToWide(candidate).c_str());
      return status;
    }
    file.release();
    FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
      Status status = ErrnoStatus("Can't write", shown());
      _close(fd);
      DeleteFileW(Utf8ToWide(candidate).c_str());
      return status;
    }
    stream_ = stream;
    temporaryPath_ = candidate;
    finished_ = false;
    return Status::Ok();
  }
  return WindowsStatus("Can't write", shown(), ERROR_FILE_EXISTS);
}

// Through the stream, there and back: a positioned WriteFile would move the
// handle's file pointer under the runtime's descriptor, which the stream's
// next write goes on from.
int WriteStreamAt(FILE* stream, uint64_t position, const void* data, size_t size) {
  if (_fseeki64(stream, static_cast<__int64>(position), SEEK_SET) != 0 ||
      std::fwrite(data, 1, size, stream) != size) {
    return -1;
  }
  return _fseeki64(stream, 0, SEEK_END);
}

// The stream is flushed; its data goes to disk as the durability asks. A
// batched file is flushed here too, unless the background flush has it:
// Windows has no cheaper way to promise that its data is on disk before it
// is renamed into place.
Status AtomicFileWriter::SyncAndCloseStream() {
  if (durability_ != Durability::kRegenerable && ticket_ == 0 &&
      !FlushFileBuffers(StreamHandle(stream_))) {
    Status status = LastErrorStatus("Can't write", shown());
    std::fclose(stream_);
    stream_ = nullptr;
    return status;
  }
  errno = 0;
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed == 0) return Status::Ok();
  if (errno == 0) errno = EIO;
  return ErrnoStatus("Can't write", shown());
}

// The new file takes over the attributes of the one it replaces (or of the
// file it is told to take them from), the read-only mark as the writer's mark
// says. The mark would make the system refuse the replacement, so it is
// lifted for the move. Attributes that can't be learnt fail the move rather
// than be lost.
Status AtomicFileWriter::Publish() {
  if (!finished_ || temporaryPath_.empty()) {
    return WindowsStatus("Can't write", shown(), ERROR_INVALID_HANDLE);
  }
  const std::wstring destination = Utf8ToWide(destination_);
  const std::wstring temporary = Utf8ToWide(temporaryPath_);
  const DWORD replaced = GetFileAttributesW(destination.c_str());
  const bool replaces = replaced != INVALID_FILE_ATTRIBUTES;
  if (!replaces && !IsMissingError(GetLastError())) {
    return LastErrorStatus("Can't learn the attributes of", shown());
  }
  DWORD model = replaced;
  if (!modeFrom_.empty()) {
    model = GetFileAttributesW(Utf8ToWide(modeFrom_).c_str());
    if (model == INVALID_FILE_ATTRIBUTES) {
      return LastErrorStatus("Can't learn the attributes of", modeFrom_);
    }
  }
  const bool liftReadOnly = replaces && (replaced & FILE_ATTRIBUTE_READONLY) != 0;
  if (liftReadOnly) SetFileAttributesW(destination.c_str(), replaced & ~FILE_ATTRIBUTE_READONLY);
  DWORD flags = MOVEFILE_REPLACE_EXISTING;
  if (durability_ != Durability::kRegenerable) flags |= MOVEFILE_WRITE_THROUGH;
  if (!MoveFileExW(temporary.c_str(), destination.c_str(), flags)) {
    const DWORD error = GetLastError();
    if (liftReadOnly) SetFileAttributesW(destination.c_str(), replaced);
    Discard();
    return WindowsStatus("Can't write", shown(), error);
  }
  temporaryPath_.clear();
  finished_ = false;
  if (model == INVALID_FILE_ATTRIBUTES) return Status::Ok();
  DWORD carried = model & kCarriedAttributes;
  if (mark_ == ReadOnlyMark::kDropped) carried &= ~FILE_ATTRIBUTE_READONLY;
  if (carried != 0) SetFileAttributesW(destination.c_str(), carried);
  return Status::Ok();
}

bool CopyStaysInTheSystem() { return false; }

Status AtomicFileWriter::CopyIn(const std::string& source) {
  if (IsFolder(source)) return IsAFolderStatus("Can't read", source);
  Handle in(OpenExisting(source, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!in.valid()) return LastErrorStatus("Can't open", source);
  Status disk = CheckIsDiskFile(in.get(), "Can't read", source);
  if (!disk.ok()) return disk;
  Status status = Open();
  if (!status.ok()) return status;
  // Nothing has gone through the stream's buffer yet, so its handle can take
  // the bytes directly. They pass through this process in chunks: an ordinary
  // copy, never a clone, whatever the file system.
  const HANDLE out = StreamHandle(stream_);
  std::vector<uint8_t> chunk(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      status = LastErrorStatus("Can't read", source);
      break;
    }
    if (got == 0) break;
    if (!WriteFully(out, chunk.data(), got)) {
      status = LastErrorStatus("Can't write", shown());
      break;
    }
  }
  return status;
}

// The data of the game's own file may not be on disk yet (a game copied in a
// moment ago): the flush takes it, through a handle that may write, as
// FlushFileBuffers needs; nothing is written through it. The new name is
// kept by the file system's journal, as every rename here is. A file that
// can't be opened so (a read-only one) is left as it is.
void AtomicFileWriter::HandLinkToFlush() {
  FILE* linked = _wfopen(Utf8ToWide(temporaryPath_).c_str(), L"r+b");
  if (linked == nullptr) return;
  ticket_ = flush_->Hand(linked, shown());
  std::fclose(linked);
}

// Each batched file was flushed when it was finished, or by the background
// flush that its writer handed it to, and each rename is written through;
// Windows has no folder to flush.
Status MakeDurableTogether(const std::vector<DurableFile>&) { return Status::Ok(); }
Status SyncFolders(const std::vector<std::string>&) { return Status::Ok(); }

}  // namespace mwp
