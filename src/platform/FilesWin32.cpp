// Windows implementation of the file operations of Files.h. Paths are UTF-8
// inside the tool and UTF-16 at the Windows API; the reasons in messages are
// the system's own texts.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Files.h"
#include "platform/FilesInternal.h"
#include "platform/Win32Text.h"

namespace mwp {

namespace {

bool IsMissingError(DWORD errorCode);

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

// "<what> <path>: <reason>" from the calling thread's last Windows error.
Status LastErrorStatus(const std::string& what, const std::string& path) {
  return WindowsStatus(what, path, GetLastError());
}

// A folder where a file is expected gets the same reason as on other systems.
Status IsAFolderStatus(const std::string& what, const std::string& path) {
  return Status::Error(StatusKind::kIo, what + " " + path + ": " + SystemReason(EISDIR),
                       SystemReason(EISDIR));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsMissingError(DWORD errorCode) {
  return errorCode == ERROR_FILE_NOT_FOUND || errorCode == ERROR_PATH_NOT_FOUND;
}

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

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(Utf8ToWide(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags,
                     nullptr);
}

// The attributes of what `path` names, after links: a link's own attributes
// say only that it is a link. False with the last error set when there is
// nothing or the system cannot tell.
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

}  // namespace

Status QueryPathKind(const std::string& path, PathKind& kind) {
  DWORD attributes = 0;
  if (!LookUpAttributes(path, attributes)) {
    const DWORD error = GetLastError();
    if (IsMissingError(error)) {
      kind = PathKind::kMissing;
      return Status::Ok();
    }
    return WindowsStatus("Can't look up", path, error);
  }
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder
         : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? PathKind::kOther
                                                      : PathKind::kFile;
  return Status::Ok();
}

bool QueryFileLength(const std::string& path, uint64_t& length) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  length = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool FileExists(const std::string& path) {
  PathKind kind = PathKind::kMissing;
  return QueryPathKind(path, kind).ok() && kind == PathKind::kFile;
}

bool DirExists(const std::string& path) {
  std::string trimmed = path;
  // "C:\" names the drive's root, "C:" the drive's current folder.
  while (trimmed.size() > 1 && IsSeparator(trimmed.back()) && trimmed[trimmed.size() - 2] != ':') {
    trimmed.pop_back();
  }
  return IsFolder(trimmed);
}

Status MakeDirs(const std::string& path) {
  // The drive ("C:") or the share ("\\server\share") at the start is never created.
  size_t rootEnd = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    int separators = 0;
    for (rootEnd = 2; rootEnd < path.size(); ++rootEnd) {
      if (IsSeparator(path[rootEnd]) && ++separators == 2) break;
    }
  } else if (path.size() >= 2 && path[1] == ':') {
    rootEnd = 2;
  }
  size_t start = rootEnd;
  while (start <= path.size()) {
    size_t separator = start;
    while (separator < path.size() && !IsSeparator(path[separator])) ++separator;
    const std::string prefix = path.substr(0, separator);
    start = separator + 1;
    if (prefix.size() <= rootEnd || IsSeparator(prefix.back()) || DirExists(prefix)) continue;
    if (!CreateDirectoryW(Utf8ToWide(prefix).c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // A file of that name, or a folder made by someone else meanwhile.
      if (error != ERROR_ALREADY_EXISTS || !DirExists(prefix)) {
        return WindowsStatus("Can't create directory", prefix, error);
      }
    }
  }
  return Status::Ok();
}

std::string SystemFullPath(const std::string& path) {
  const std::wstring wide = Utf8ToWide(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return WideToUtf8(full);
}

std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || !IsSeparator(path.back())) path.push_back('\\');
  return path;
}

std::string CurrentDirectoryWithSeparator() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return ".\\";
    if (length < buffer.size()) {
      return WithTrailingSeparator(WideToUtf8(std::wstring(buffer.data(), length)));
    }
    buffer.resize(length);
  }
}

Status OpenForReading(const std::string& path, StdioFile& file) {
  if (IsFolder(path)) return IsAFolderStatus("Can't open", path);
  // The runtime keeps the system's own error code beside errno.
  _doserrno = 0;
  FILE* stream = _wfopen(Utf8ToWide(path).c_str(), L"rb");
  if (stream == nullptr) {
    return _doserrno != 0 ? WindowsStatus("Can't open", path, _doserrno)
                          : ErrnoStatus("Can't open", path);
  }
  file.Reset(stream);
  return Status::Ok();
}

namespace {

OVERLAPPED At(uint64_t position) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(position);
  overlapped.OffsetHigh = static_cast<DWORD>(position >> 32);
  return overlapped;
}

void Advance(OVERLAPPED& position, DWORD done) {
  position = At(((static_cast<uint64_t>(position.OffsetHigh) << 32) | position.Offset) + done);
}

// Reads exactly `size` bytes, at `position` when given, or fails.
bool ReadFully(HANDLE handle, uint8_t* data, size_t size, OVERLAPPED* position = nullptr) {
  while (size > 0) {
    const DWORD step = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!ReadFile(handle, data, step, &done, position)) return false;
    if (done == 0) {
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    data += done;
    size -= done;
    if (position != nullptr) Advance(*position, done);
  }
  return true;
}

bool WriteFully(HANDLE handle, const uint8_t* data, size_t size, OVERLAPPED* position = nullptr) {
  while (size > 0) {
    const DWORD step = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(handle, data, step, &done, position)) return false;
    if (done == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += done;
    size -= done;
    if (position != nullptr) Advance(*position, done);
  }
  return true;
}

}  // namespace

namespace {

// A device or a pipe where a file is expected (a name such as "CON" or a
// path into \\.\pipe\): refused before anything is read from it.
Status CheckIsDiskFile(HANDLE file, const std::string& what, const std::string& path) {
  if (GetFileType(file) == FILE_TYPE_DISK) return Status::Ok();
  const std::string reason = "it is a device or a pipe, not a file";
  return Status::Error(StatusKind::kIo, what + " " + path + ": " + reason, reason);
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents, uint64_t limit) {
  if (IsFolder(path)) return IsAFolderStatus("Can't read", path);
  Handle file(OpenExisting(path, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) return LastErrorStatus("Can't open", path);
  Status status = CheckIsDiskFile(file.get(), "Can't read", path);
  if (!status.ok()) return status;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return LastErrorStatus("Can't read", path);
  if (static_cast<uint64_t>(size.QuadPart) > limit) {
    return TooLongStatus(path, static_cast<uint64_t>(size.QuadPart), limit);
  }
  if (static_cast<uint64_t>(size.QuadPart) > contents.max_size()) {
    return WindowsStatus("Can't read", path, ERROR_FILE_TOO_LARGE);
  }
  contents.assign(static_cast<size_t>(size.QuadPart), 0);
  size_t filled = 0;
  while (filled < contents.size()) {
    const size_t left = contents.size() - filled;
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

Status ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW entry;
  const std::wstring pattern = Utf8ToWide(WithTrailingSeparator(folder)) + L"*";
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A drive's root has no "." or "..", so an empty one has no entries at all.
    if (error == ERROR_FILE_NOT_FOUND && DirExists(folder)) return Status::Ok();
    return WindowsStatus("Can't read the folder", folder, error);
  }
  DWORD error = ERROR_SUCCESS;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(WideToUtf8(name));
  } while (FindNextFileW(search, &entry));
  error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return WindowsStatus("Can't read the folder", folder, error);
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  if (!DeleteFileW(Utf8ToWide(path).c_str()) && !IsMissingError(GetLastError())) {
    return LastErrorStatus("Can't remove", path);
  }
  return Status::Ok();
}

Status IsSameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  BY_HANDLE_FILE_INFORMATION identities[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    Handle file(OpenExisting(*paths[i], 0, FILE_FLAG_BACKUP_SEMANTICS));
    if (!file.valid()) {
      return IsMissingError(GetLastError()) ? Status::Ok()
                                            : LastErrorStatus("Can't look up", *paths[i]);
    }
    if (!GetFileInformationByHandle(file.get(), &identities[i])) {
      return LastErrorStatus("Can't look up", *paths[i]);
    }
  }
  same = identities[0].dwVolumeSerialNumber == identities[1].dwVolumeSerialNumber &&
         identities[0].nFileIndexHigh == identities[1].nFileIndexHigh &&
         identities[0].nFileIndexLow == identities[1].nFileIndexLow;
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
  for (size_t written = 0; status.ok() && written < text.size();) {
    const size_t left = text.size() - written;
    const DWORD step = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteFile(file.get(), text.data() + written, step, &put, nullptr)) {
      status = LastErrorStatus("Can't append to", path);
    } else if (put == 0) {
      status = WindowsStatus("Can't append to", path, ERROR_DISK_FULL);
    }
    written += put;
  }
  return status;
}

Status CheckWritable(const std::string& path) {
  if (IsFolder(path)) return IsAFolderStatus("Can't write", path);
  Handle file(OpenExisting(path, GENERIC_WRITE));
  if (!file.valid()) return LastErrorStatus("Can't write", path);
  return CheckIsDiskFile(file.get(), "Can't write", path);
}

namespace {

// A program may hold a file through a mapping alone, with no handle open (a
// running program its executable), and the system then refuses to remove
// it or to rename another file over it. The removal is tried on a second
// name of the file, so that nothing but that name can go: the file system
// refuses it for a mapped file as for the file itself. A read-only mark,
// which would refuse it too, is lifted for the try.
Status CheckNotMapped(const std::string& path, DWORD attributes) {
  std::string second;
  bool unsupported = false;
  Status status = LinkBeside(path, second, unsupported);
  // Without hard links nothing can be tried; the swap still fails whole.
  if (unsupported) return Status::Ok();
  if (!status.ok()) return status;
  const std::wstring secondName = Utf8ToWide(second);
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesW(secondName.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  DWORD error = ERROR_SUCCESS;
  {
    Handle handle(CreateFileW(secondName.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!handle.valid() || !SetFileInformationByHandle(handle.get(), FileDispositionInfo,
                                                       &disposition, sizeof disposition)) {
      error = GetLastError();
    }
  }  // Closing the handle removes the second name, when it could be removed.
  // Windows removes it now; Wine once the mapping is gone.
  if (error != ERROR_SUCCESS) DeleteFileW(secondName.c_str());
  if (readOnly) SetFileAttributesW(Utf8ToWide(path).c_str(), attributes);
  if (error == ERROR_SUCCESS) return Status::Ok();
  // DELETE was granted on the second name: only the mapping refuses it.
  if (error == ERROR_ACCESS_DENIED) error = ERROR_USER_MAPPED_FILE;
  return WindowsStatus("Can't write", path, error);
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
  return CheckNotMapped(path, attributes);
}

namespace {

// The path by which the system itself knows `folder`, after links, second
// drive letters (subst) and short names, without the \\?\ prefix:
// "C:\...", or "UNC\server\..." on a share. As spelled when the folder can't
// be opened.
std::wstring FinalFolderPath(const std::string& folder) {
  std::wstring path;
  Handle handle(OpenExisting(folder, 0, FILE_FLAG_BACKUP_SEMANTICS));
  const DWORD needed =
      handle.valid() ? GetFinalPathNameByHandleW(handle.get(), nullptr, 0, VOLUME_NAME_DOS) : 0;
  if (needed > 0) {
    path.resize(needed);
    const DWORD length =
        GetFinalPathNameByHandleW(handle.get(), path.data(), needed, VOLUME_NAME_DOS);
    path.resize(length < needed ? length : 0);
  }
  if (path.empty()) path = Utf8ToWide(SystemFullPath(folder));
  const std::wstring prefix = L"\\\\?\\";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace

// Windows keys its copy by the folder's own path, whatever spelling the game
// was started through; a share (UNC\server\...) has no drive and no copy.
std::string VirtualStorePath(const std::string& path) {
  const std::string full = SystemFullPath(path);
  const size_t separator = full.find_last_of("\\/");
  if (separator == std::string::npos) return "";
  const std::wstring folder = FinalFolderPath(full.substr(0, separator + 1));
  const bool onADrive = folder.size() >= 2 && folder[1] == L':' &&
                        (folder.size() == 2 || folder[2] == L'\\' || folder[2] == L'/');
  if (!onADrive) return "";
  PWSTR localAppData = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &localAppData))) {
    CoTaskMemFree(localAppData);
    return "";
  }
  std::wstring store = std::wstring(localAppData) + L"\\VirtualStore" + folder.substr(2);
  CoTaskMemFree(localAppData);
  if (store.back() != L'\\' && store.back() != L'/') store.push_back(L'\\');
  return WideToUtf8(store) + full.substr(separator + 1);
}

std::string AccessDeniedHint() {
  return "Run the tool as administrator, or install the game outside Program Files.";
}

// Each batched file was flushed when it was finished, and each rename is
// written through; Windows has no folder to flush.
Status MakeDurableTogether(const std::vector<DurableFile>&) { return Status::Ok(); }
Status SyncFolders(const std::vector<std::string>&) { return Status::Ok(); }

Status RemoveEmptyFolder(const std::string& folder) {
  if (!RemoveDirectoryW(Utf8ToWide(folder).c_str()) && !IsMissingError(GetLastError())) {
    return LastErrorStatus("Can't remove the folder", folder);
  }
  return Status::Ok();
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
  if (IsFolder(destination_)) return IsAFolderStatus("Can't write", destination_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryNameBeside(destination_);
    Handle file(CreateFileW(Utf8ToWide(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return WindowsStatus("Can't write", destination_, error);
    }
    // The runtime's descriptor, and then its stream, take the handle over and close it.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      Status status = ErrnoStatus("Can't write", destination_);
      CloseHandle(file.release());
      DeleteFileW(Utf8ToWide(candidate).c_str());
      return status;
    }
    file.release();
    FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
      Status status = ErrnoStatus("Can't write", destination_);
      _close(fd);
      DeleteFileW(Utf8ToWide(candidate).c_str());
      return status;
    }
    stream_ = stream;
    temporaryPath_ = candidate;
    finished_ = false;
    return Status::Ok();
  }
  return WindowsStatus("Can't write", destination_, ERROR_FILE_EXISTS);
}

int SeekStream(FILE* stream, uint64_t position) {
  return _fseeki64(stream, static_cast<__int64>(position), SEEK_SET);
}

// The stream is flushed; its data goes to disk as the durability asks. A
// batched file is flushed here too: Windows has no cheaper way to promise
// that its data is on disk before it is renamed into place.
Status AtomicFileWriter::SyncAndCloseStream() {
  if (durability_ != Durability::kRegenerable && !FlushFileBuffers(StreamHandle(stream_))) {
    Status status = LastErrorStatus("Can't write", destination_);
    std::fclose(stream_);
    stream_ = nullptr;
    return status;
  }
  errno = 0;
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed == 0) return Status::Ok();
  if (errno == 0) errno = EIO;
  return ErrnoStatus("Can't write", destination_);
}

// The new file takes over the attributes of the one it replaces, the
// read-only mark as the writer's mark says. The mark would make the system
// refuse the replacement, so it is lifted for the move.
Status AtomicFileWriter::Publish() {
  if (!finished_ || temporaryPath_.empty()) {
    return WindowsStatus("Can't write", destination_, ERROR_INVALID_HANDLE);
  }
  const std::wstring destination = Utf8ToWide(destination_);
  const std::wstring temporary = Utf8ToWide(temporaryPath_);
  const DWORD replaced = GetFileAttributesW(destination.c_str());
  const bool replaces = replaced != INVALID_FILE_ATTRIBUTES;
  const bool liftReadOnly = replaces && (replaced & FILE_ATTRIBUTE_READONLY) != 0;
  if (liftReadOnly) SetFileAttributesW(destination.c_str(), replaced & ~FILE_ATTRIBUTE_READONLY);
  DWORD flags = MOVEFILE_REPLACE_EXISTING;
  if (durability_ != Durability::kRegenerable) flags |= MOVEFILE_WRITE_THROUGH;
  if (!MoveFileExW(temporary.c_str(), destination.c_str(), flags)) {
    const DWORD error = GetLastError();
    if (liftReadOnly) SetFileAttributesW(destination.c_str(), replaced);
    Discard();
    return WindowsStatus("Can't write", destination_, error);
  }
  temporaryPath_.clear();
  finished_ = false;
  DWORD carried = replaced & kCarriedAttributes;
  if (mark_ == ReadOnlyMark::kDropped) carried &= ~FILE_ATTRIBUTE_READONLY;
  if (replaces && carried != 0) SetFileAttributesW(destination.c_str(), carried);
  return Status::Ok();
}

Status CopyIntoWriter(const std::string& source, AtomicFileWriter& writer) {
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
      status = LastErrorStatus("Can't write", writer.destination());
      break;
    }
  }
  if (!status.ok()) {
    writer.Discard();
    return status;
  }
  return Status::Ok();
}

// fd_ is a descriptor of the runtime that owns the Windows handle, so that
// the class looks the same on every system.
RandomAccessFile::~RandomAccessFile() {
  if (fd_ >= 0) _close(fd_);
}

namespace {

HANDLE DescriptorHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

Status RandomAccessFile::Open(const std::string& path) {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  path_ = path;
  if (IsFolder(path)) return IsAFolderStatus("Can't open", path);
  Handle file(OpenExisting(path, GENERIC_READ | GENERIC_WRITE));
  if (!file.valid()) return LastErrorStatus("Can't open", path);
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDWR | _O_BINARY);
  if (fd_ < 0) return ErrnoStatus("Can't open", path);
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
