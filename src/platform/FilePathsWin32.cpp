// Windows half of FilePaths.h, in the order of the header:
//
//   QueryPathKind, QueryFileLength, FileExists, DirExists, MakeDirs
//   CurrentDirectoryWithSeparator, SystemFullPath, WithTrailingSeparator
//   IsSameFile, FollowLinks, RemoveFile, RemoveEmptyFolder
//   MakeTemporaryFolderBeside, RenameFolderTo

#include <windows.h>

#include <vector>

#include "platform/FilePaths.h"
#include "platform/FileSystemWin32.h"
#include "platform/Win32Text.h"

namespace mwp {

// Does the work of the path layer with the wide-character Windows calls, converting UTF-8 paths on
// the way in and resulting paths back to UTF-8. Failures come from GetLastError, which must be
// read before another system call replaces it; IsMissingError picks out the codes that mean a
// missing path, which several functions treat as a plain answer. Drive and share roots need care
// when a path is trimmed or its folders are created. A folder is first made under a temporary name
// by MakeTemporaryFolderBeside and then moved to its own by RenameFolderTo, and both cut the last
// character off the paths they get.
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
  // The folder bit is tested first, and whatever has neither bit counts as a file.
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
  // The size comes in two 32-bit halves, and the high one is widened before the shift, which would
  // not fit a DWORD. High 1 and low 5 give 4294967301.
  length = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// A lookup that fails for whatever reason counts as no file.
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
    // Stops at the second separator after the leading pair, the one that ends the share name: in
    // "\\server\share\a" rootEnd is 14. If there is none, rootEnd reaches the end of the path and
    // nothing is created.
    for (rootEnd = 2; rootEnd < path.size(); ++rootEnd) {
      if (IsSeparator(path[rootEnd]) && ++separators == 2) break;
    }
  } else if (path.size() >= 2 && path[1] == ':') {
    rootEnd = 2;
  }
  size_t start = rootEnd;
  // Each pass extends the prefix by one name: "C:\a\b" gives "C:", "C:\a" and "C:\a\b".
  while (start <= path.size()) {
    size_t separator = start;
    while (separator < path.size() && !IsSeparator(path[separator])) ++separator;
    const std::string prefix = path.substr(0, separator);
    start = separator + 1;
    // Skips the root itself, the empty piece that a doubled or trailing separator leaves, and
    // folders that are already there.
    if (prefix.size() <= rootEnd || IsSeparator(prefix.back()) || DirExists(prefix)) continue;
    if (!CreateDirectoryW(Utf8ToWide(prefix).c_str(), nullptr)) {
      // Kept before DirExists runs, since its own system calls can replace the last error.
      const DWORD error = GetLastError();
      // A file of that name, or a folder made by someone else meanwhile.
      if (error != ERROR_ALREADY_EXISTS || !DirExists(prefix)) {
        return WindowsStatus("Can't create directory", prefix, error);
      }
    }
  }
  return Status::Ok();
}

std::string CurrentDirectoryWithSeparator() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return ".\\";
    // On success the result is the length without the terminator, so it is below the buffer size.
    // Otherwise it is the size needed with the terminator, and the loop asks again with that much
    // room, as the folder may have changed in between.
    if (length < buffer.size()) {
      return WithTrailingSeparator(WideToUtf8(std::wstring(buffer.data(), length)));
    }
    buffer.resize(length);
  }
}

std::string SystemFullPath(const std::string& path) {
  const std::wstring wide = Utf8ToWide(path);
  // With no buffer the call returns the size including the terminator, the second call the length
  // without it: for "C:\a" first 5, then 4. A second result that does not fit leaves the path as
  // it was given.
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

Status IsSameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  BY_HANDLE_FILE_INFORMATION identities[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, so folders can be compared too.
    Handle file(OpenExisting(*paths[i], 0, FILE_FLAG_BACKUP_SEMANTICS));
    if (!file.valid()) {
      return IsMissingError(GetLastError()) ? Status::Ok()
                                            : LastErrorStatus("Can't look up", *paths[i]);
    }
    if (!GetFileInformationByHandle(file.get(), &identities[i])) {
      return LastErrorStatus("Can't look up", *paths[i]);
    }
  }
  // The file index is one 64-bit number in two halves and identifies a file only within its
  // volume, so the serial number must match as well.
  same = identities[0].dwVolumeSerialNumber == identities[1].dwVolumeSerialNumber &&
         identities[0].nFileIndexHigh == identities[1].nFileIndexHigh &&
         identities[0].nFileIndexLow == identities[1].nFileIndexLow;
  return Status::Ok();
}

// The system gives the final path of the opened file behind a prefix:
// "\\?\C:\..." or "\\?\UNC\server\...", read back as "C:\..." and
// "\\server\...", the spellings that every other path here has.
Status FollowLinks(const std::string& path, std::string& target) {
  Handle file(OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.valid()) return LastErrorStatus("Can't look up", path);
  const DWORD needed = GetFinalPathNameByHandleW(file.get(), nullptr, 0, VOLUME_NAME_DOS);
  if (needed == 0) return LastErrorStatus("Can't look up", path);
  std::wstring resolved(needed, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(file.get(), resolved.data(), needed, VOLUME_NAME_DOS);
  if (length == 0) return LastErrorStatus("Can't look up", path);
  // The final path got longer between the two calls, so the buffer does not hold it.
  if (length >= needed) return WindowsStatus("Can't look up", path, ERROR_FILENAME_EXCED_RANGE);
  resolved.resize(length);
  const std::wstring share = L"\\\\?\\UNC\\";
  const std::wstring local = L"\\\\?\\";
  // The share prefix is tested first because it begins with the local one. In the other order
  // "\\?\UNC\server\x" would turn into "UNC\server\x".
  if (resolved.compare(0, share.size(), share) == 0) {
    resolved = L"\\\\" + resolved.substr(share.size());
  } else if (resolved.compare(0, local.size(), local) == 0) {
    resolved = resolved.substr(local.size());
  }
  target = WideToUtf8(resolved);
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  if (!DeleteFileW(Utf8ToWide(path).c_str()) && !IsMissingError(GetLastError())) {
    return LastErrorStatus("Can't remove", path);
  }
  return Status::Ok();
}

Status RemoveEmptyFolder(const std::string& folder) {
  if (!RemoveDirectoryW(Utf8ToWide(folder).c_str()) && !IsMissingError(GetLastError())) {
    return LastErrorStatus("Can't remove the folder", folder);
  }
  return Status::Ok();
}

Status MakeTemporaryFolderBeside(const std::string& folder, std::string& made) {
  // The separator is cut off so that the new folder lands beside the old name: "C:\g\A\" gives one
  // like "C:\g\.A.mwp-tmp004217".
  const std::string name = folder.substr(0, folder.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryNameBeside(name);
    if (CreateDirectoryW(Utf8ToWide(candidate).c_str(), nullptr)) {
      made = candidate + "\\";
      return Status::Ok();
    }
    const DWORD error = GetLastError();
    // Only a taken name is worth another try with new digits. Other errors end the loop at once,
    // and the message names the folder that was asked for, not the temporary one.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      return WindowsStatus("Can't create directory", folder, error);
    }
  }
  return WindowsStatus("Can't create directory", folder, ERROR_ALREADY_EXISTS);
}

// Without MOVEFILE_REPLACE_EXISTING the system refuses whatever is at `to`.
Status RenameFolderTo(const std::string& from, const std::string& to) {
  const std::string source = from.substr(0, from.size() - 1);
  const std::string target = to.substr(0, to.size() - 1);
  // The flag makes the call return only once the move has reached the disk. Copying is not
  // allowed, so a target on another volume fails.
  if (!MoveFileExW(Utf8ToWide(source).c_str(), Utf8ToWide(target).c_str(),
                   MOVEFILE_WRITE_THROUGH)) {
    return LastErrorStatus("Can't create directory", to);
  }
  return Status::Ok();
}

}  // namespace mwp
