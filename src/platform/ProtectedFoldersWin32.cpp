// Windows half of ProtectedFolders.h, in the order of the header:
//
//   VirtualStorePath, AccessDeniedHint

#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/FilePaths.h"
#include "platform/FileSystemWin32.h"
#include "platform/ProtectedFolders.h"
#include "platform/Win32Text.h"

namespace mwp {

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

}  // namespace mwp
