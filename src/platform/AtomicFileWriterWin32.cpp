// Windows half of AtomicFileWriter.h, in the order of the header:
//
//   CheckWritable, CheckReplaceable
//   AtomicFileWriter: Create, SeekStream, SyncAndCloseStream, Publish
//   CopyFileInto (for CopyIntoWriter)
//   LinkBeside (for KeepAside), RenameOver
//   MakeDurableTogether, SyncFolders
//   IsMarkedReadOnly, SetReadOnlyMark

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

Status CheckWritable(const std::string& path) {
  if (IsFolder(path)) return IsAFolderStatus("Can't write", path);
  Handle file(OpenExisting(path, GENERIC_WRITE));
  if (!file.valid()) return LastErrorStatus("Can't write", path);
  return CheckIsDiskFile(file.get(), "Can't write", path);
}

namespace {

// A running program holds its executable through an image mapping alone, with
// no handle open, and the system then refuses to remove the file or to rename
// another over it. Windows and Wine refuse to open such a file for writing its
// data, whatever the sharing asked for: that open finds the running game
// without changing the file or making a name that might outlive the check. A
// read-only mark, which would refuse the open too, is lifted for it. (A file
// mapped as data alone, as no running program holds its executable, is found
// by the swap, which then puts back what it changed.)
Status CheckNotRunning(const std::string& path, DWORD attributes) {
  const std::wstring name = Utf8ToWide(path);
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Without lifting the mark nothing can be learnt; the swap still fails whole.
  if (readOnly && !SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    return Status::Ok();
  }
  DWORD error = ERROR_SUCCESS;
  {
    Handle file(CreateFileW(name.c_str(), FILE_WRITE_DATA, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) error = GetLastError();
  }
  if (readOnly && !SetFileAttributesW(name.c_str(), attributes)) {
    return LastErrorStatus("Can't write", path);
  }
  // Any other refusal says nothing of a mapping; the swap meets it, if it must.
  if (error == ERROR_SHARING_VIOLATION) return WindowsStatus("Can't write", path, error);
  return Status::Ok();
}

}  // namespace

// Opened for what the swap needs and shared with nobody: that fails while any
// other program has the file open, however it shares it, and a rename over
// the file would then fail half-way through a run. The swap removes the old
// name (DELETE); a file whose mark it carries must be writable too, unless
// the mark is set, which lets no one write: the swap lifts it for the move.
// (Asking for FILE_WRITE_ATTRIBUTES as well would be refused by Wine for any
// read-only file, though it lets the mark be lifted.)
Status CheckReplaceable(const std::string& path, ReadOnlyMark mark) {
  DWORD attributes = 0;
  if (!LookUpAttributes(path, attributes)) return LastErrorStatus("Can't write", path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return IsAFolderStatus("Can't write", path);
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  const DWORD access =
      DELETE | (!readOnly && mark == ReadOnlyMark::kCarried ? GENERIC_WRITE : DWORD{0});
  {
    Handle file(CreateFileW(Utf8ToWide(path).c_str(), access, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastErrorStatus("Can't write", path);
    Status status = CheckIsDiskFile(file.get(), "Can't write", path);
    if (!status.ok()) return status;
  }
  return CheckNotRunning(path, attributes);
}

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

int SeekStream(FILE* stream, uint64_t position) {
  return _fseeki64(stream, static_cast<__int64>(position), SEEK_SET);
}

// The stream is flushed; its data goes to disk as the durability asks. A
// batched file is flushed here too: Windows has no cheaper way to promise
// that its data is on disk before it is renamed into place.
Status AtomicFileWriter::SyncAndCloseStream() {
  if (durability_ != Durability::kRegenerable && !FlushFileBuffers(StreamHandle(stream_))) {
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

Status CopyFileInto(const std::string& source, AtomicFileWriter& writer) {
  if (IsFolder(source)) return IsAFolderStatus("Can't read", source);
  Handle in(OpenExisting(source, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!in.valid()) return LastErrorStatus("Can't open", source);
  Status disk = CheckIsDiskFile(in.get(), "Can't read", source);
  if (!disk.ok()) return disk;
  Status status = writer.Open();
  if (!status.ok()) return status;
  // Nothing has gone through the stream's buffer yet, so its handle can take
  // the bytes directly. They pass through this process in chunks: an ordinary
  // copy, never a clone, whatever the file system.
  const HANDLE out = StreamHandle(writer.stream());
  std::vector<uint8_t> chunk(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      status = LastErrorStatus("Can't read", source);
      break;
    }
    if (got == 0) break;
    if (!WriteFully(out, chunk.data(), got)) {
      status = LastErrorStatus("Can't write", writer.shown());
      break;
    }
  }
  return status;
}

Status LinkBeside(const std::string& path, std::string& link, bool& unsupported) {
  unsupported = false;
  const std::wstring existing = Utf8ToWide(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryNameBeside(path);
    if (CreateHardLinkW(Utf8ToWide(candidate).c_str(), existing.c_str(), nullptr)) {
      link = candidate;
      return Status::Ok();
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    // FAT and exFAT have no hard links; network shares may not offer them.
    unsupported = error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
                  error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SAME_DEVICE ||
                  error == ERROR_TOO_MANY_LINKS;
    return WindowsStatus("Can't keep a second name for", path, error);
  }
  return WindowsStatus("Can't keep a second name for", path, ERROR_FILE_EXISTS);
}

// The system refuses to replace a read-only file; the mark is lifted for the
// move and set again when the move fails.
Status RenameOver(const std::string& from, const std::string& to) {
  const std::wstring target = Utf8ToWide(to);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool liftReadOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (liftReadOnly) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!MoveFileExW(Utf8ToWide(from).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (liftReadOnly) SetFileAttributesW(target.c_str(), attributes);
    return WindowsStatus("Can't write", to, error);
  }
  return Status::Ok();
}

// Each batched file was flushed when it was finished, and each rename is
// written through; Windows has no folder to flush.
Status MakeDurableTogether(const std::vector<DurableFile>&) { return Status::Ok(); }
Status SyncFolders(const std::vector<std::string>&) { return Status::Ok(); }

// The read-only mark is the file's read-only attribute.
Status IsMarkedReadOnly(const std::string& path, bool& readOnly) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorStatus("Can't read", path);
  readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return Status::Ok();
}

Status SetReadOnlyMark(const std::string& path, bool marked) {
  const std::wstring wide = Utf8ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorStatus("Can't read", path);
  if (((attributes & FILE_ATTRIBUTE_READONLY) != 0) == marked) return Status::Ok();
  // Every other attribute is passed back as it was.
  const DWORD changed =
      marked ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  if (!SetFileAttributesW(wide.c_str(), changed)) {
    return LastErrorStatus("Can't change the read-only mark of", path);
  }
  return Status::Ok();
}

}  // namespace mwp
