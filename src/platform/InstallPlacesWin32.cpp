/*
 * Gathers the install places from the registry and the shell's known folders. Both helpers turn a
 * failed look-up into an empty string, and SystemInstallPlaces skips empty results and ends the
 * others in a separator. The fields for Wine, Proton and the games folder keep their defaults.
 */
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/FilePaths.h"
#include "platform/InstallPlaces.h"
#include "platform/Win32Text.h"

namespace mwp {
namespace {

// Steam writes its folder with forward slashes ("c:/program files (x86)/steam").
std::string SteamPathFromRegistry() {
  constexpr wchar_t kKey[] = L"Software\\Valve\\Steam";
  constexpr wchar_t kValue[] = L"SteamPath";
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return "";
  }
  // A value that grew since the first call fails the second one: it then names nothing.
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  // The size goes in as bytes, not characters: a first answer of 20 bytes makes 11 characters, so
  // 22 is passed.
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return "";
  }
  std::string path = WideToUtf8(text.data());
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const bool found = SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path));
  const std::string folder = found ? WideToUtf8(path) : "";
  // Freed only after the copy into folder, and on failure too, as the shell asks of its callers; a
  // null pointer does no harm here.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

InstallPlaces SystemInstallPlaces() {
  InstallPlaces places;
  const std::string steam = SteamPathFromRegistry();
  if (!steam.empty()) places.steamFolders.push_back(WithTrailingSeparator(steam));
  for (const std::string& folder :
       {KnownFolder(FOLDERID_ProgramFilesX86), KnownFolder(FOLDERID_ProgramFiles)}) {
    if (!folder.empty()) places.programFolders.push_back(WithTrailingSeparator(folder));
  }
  const std::string profile = KnownFolder(FOLDERID_Profile);
  if (!profile.empty()) places.homeFolder = WithTrailingSeparator(profile);
  return places;
}

}  // namespace mwp
