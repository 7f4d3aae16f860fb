#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/LogLocation.h"
#include "platform/Win32Text.h"

namespace mwp {

// The known folder rather than %LOCALAPPDATA%: the variable may be missing or
// stale in the environment a program is started with.
std::string LogFilePath() {
  PWSTR localAppData = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &localAppData))) {
    CoTaskMemFree(localAppData);
    return "";
  }
  const std::wstring path = std::wstring(localAppData) + L"\\Morvessan Widescreen Patch\\patch.log";
  CoTaskMemFree(localAppData);
  return WideToUtf8(path);
}

}  // namespace mwp
