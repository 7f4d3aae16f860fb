// Windows half of FileReplacement.h, in the order of the header:
//
//   CheckWritable, CheckReplaceable (CheckNotRunning)
//   LinkBeside (for KeepAside), RenameOver
//   IsMarkedReadOnly, SetReadOnlyMark

#include <windows.h>

#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"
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

Status LinkBeside(const std::string& path, const std::string& beside, std::string& link,
                  bool& unsupported) {
  unsupported = false;
  const std::wstring existing = Utf8ToWide(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryNameBeside(beside);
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
