/*
 * Reads and sets file attributes, builds other names for a folder and edits the user's registry
 * for tests on Windows. There is no fork here, so the second process is this same program started
 * again with the folder's name in an environment variable. A static initialiser finds the variable
 * before main, tries the lock and ends the process with 0 for free, 1 for busy or 2 for a failed
 * attempt. Paths arrive as UTF-8 and are widened for the wide system calls.
 */
#include <windows.h>
// After windows.h, which these need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"
#include "platform/FolderLock.h"

namespace mwp::platform_test {
namespace {

// Other attributes, such as compression or indexing, are masked out, so they can't upset a
// comparison of marks.
constexpr DWORD kMarkBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

std::wstring Wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

// Set in the environment of the second process of TryFolderLockInOtherProcess,
// which is this program started again: it then only tries the lock and ends.
constexpr wchar_t kLockProbeVariable[] = L"MWP_PLATFORM_TEST_LOCK_PROBE";

int TryLockAndExitIfAsked() {
  std::vector<wchar_t> folder(32768);
  const DWORD length =
      GetEnvironmentVariableW(kLockProbeVariable, folder.data(), static_cast<DWORD>(folder.size()));
  // 0 means that the variable is unset or empty, the normal start of the tests. A length of the
  // buffer's size or more is the size needed, with the value not delivered.
  if (length == 0 || length >= folder.size()) return 0;
  FolderLock lock;
  bool busy = false;
  const Status status = lock.TryAcquire(
      std::filesystem::path(folder.data(), folder.data() + length).u8string(), busy);
  // ExitProcess runs no destructors of local objects, so the lock is let go by hand.
  lock.Release();
  ExitProcess(!status.ok() ? 2 : busy ? 1 : 0);
}
// The initialiser is run for its effect; the value is unused. In the second process it doesn't
// return, so no test runs there.
[[maybe_unused]] const int kLockProbe = TryLockAndExitIfAsked();

}  // namespace

uint32_t FileMarks(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // A failed call returns all bits set, which the mask below would turn into all four marks.
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  return attributes & kMarkBits;
}

void SetFileMarks(const std::string& path, uint32_t marks) {
  ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), marks)) << path;
}

ReadOnlyMarks ReadOnlyWithOtherMarks() {
  return {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
              FILE_ATTRIBUTE_ARCHIVE,
          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE};
}

uint32_t UnusualWritableMarks() { return FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE; }

int TryFolderLockInOtherProcess(const std::string& folder) {
  std::vector<wchar_t> program(32768);
  const DWORD length =
      GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  // A path too long for the buffer is cut and its length given as the buffer's size.
  if (length == 0 || length >= program.size()) return -1;
  // Quoted so that a path with spaces stays one argument, and kept in a string of its own because
  // CreateProcessW may write to the command line it is given.
  std::wstring commandLine = L"\"" + std::wstring(program.data(), length) + L"\"";

  // The child inherits the variable; this process must not keep it.
  if (!SetEnvironmentVariableW(kLockProbeVariable, Wide(folder).c_str())) return -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, FALSE,
                                      0, nullptr, nullptr, &startup, &process);
  // Cleared whether or not the child started; the child has its own copy of the environment by
  // now.
  SetEnvironmentVariableW(kLockProbeVariable, nullptr);
  if (!started) return -1;
  DWORD code = 2;
  // A child that hasn't ended within 60 seconds is stopped and counts as a failed attempt, so a
  // hang can't stall the tests.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code)) {
    TerminateProcess(process.hProcess, 3);
    code = 2;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == 0 || code == 1 ? static_cast<int>(code) : -1;
}

// The read-only attribute binds every user, administrators too.
bool CheckWritableAsOrdinaryUser(const std::string& path, std::string& message) {
  Status status = CheckWritable(path);
  message = status.message();
  return status.ok();
}

// Creates a file that is read-only from the start, closes it and asks to open it for writing
// again: the mark binds if that second opening is refused.
bool ReadOnlyMarkBinds(const std::string& scratchFolder) {
  const std::wstring probe = Wide(scratchFolder + "read-only probe");
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_READONLY, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "can't create a probe file in " << scratchFolder;
    return true;
  }
  CloseHandle(file);
  file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool refused = file == INVALID_HANDLE_VALUE;
  if (!refused) CloseHandle(file);
  // DeleteFileW refuses a read-only file, so the mark goes first.
  SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(probe.c_str());
  return refused;
}

// Nothing to open up: the check runs in this process, as the same user.
void OpenToEveryone(const std::string&) {}

std::vector<std::string> OtherSpellingsOf(const std::string& folder) {
  std::vector<std::string> spellings;
  std::wstring full(32768, L'\0');
  const DWORD length =
      GetFullPathNameW(Wide(folder).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return spellings;
  full.resize(length);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  spellings.push_back(std::filesystem::path(L"\\\\?\\" + full).u8string());
  // Wine reaches the whole Unix tree through a drive of its own: the same
  // folder by a second drive letter, as subst makes one on Windows.
  using ToUnixName = char*(CDECL*)(const wchar_t*);
  const auto toUnixName = reinterpret_cast<ToUnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  // Null on Windows itself, where kernel32 has no such function.
  if (toUnixName != nullptr) {
    char* unixName = toUnixName(full.c_str());
    if (unixName != nullptr) {
      // For example, "/tmp/a" becomes "Z:\tmp\a". It is listed only if it can be reached, since
      // the drive may be mapped otherwise.
      std::string onTheRootDrive = std::string("Z:") + unixName;
      for (char& c : onTheRootDrive) c = c == '/' ? '\\' : c;
      HeapFree(GetProcessHeap(), 0, unixName);
      if (GetFileAttributesW(Wide(onTheRootDrive).c_str()) != INVALID_FILE_ATTRIBUTES) {
        spellings.push_back(onTheRootDrive);
      }
    }
  }
  std::error_code error;
  const std::filesystem::path link = full + L" (link)";
  // Making a link can need a privilege the user lacks; the error is then taken here instead of
  // thrown, and the link is left out.
  std::filesystem::create_directory_symlink(full, link, error);
  if (!error) spellings.push_back(link.u8string());
  return spellings;
}

FILE* OpenUnflushableStream(const std::string& folder) {
  const std::string path = folder + "read-only";
  // Made first because "rb" opens only a file that exists.
  FILE* made = std::fopen(path.c_str(), "wb");
  if (made == nullptr) return nullptr;
  std::fclose(made);
  return std::fopen(path.c_str(), "rb");
}

std::string UserStateFolder() {
  std::vector<wchar_t> folder(32768);
  const DWORD length =
      GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), static_cast<DWORD>(folder.size()));
  EXPECT_GT(length, 0u) << "LOCALAPPDATA is unset";
  if (length == 0 || length >= folder.size()) return "";
  return std::filesystem::path(folder.data(), folder.data() + length).u8string();
}

namespace {

constexpr wchar_t kSteamKey[] = L"Software\\Valve\\Steam";
constexpr wchar_t kSteamPathValue[] = L"SteamPath";

// Asks twice: first for the size in bytes, then for the text. A value that is missing or not a
// plain string gives nullopt.
std::optional<std::wstring> SteamPathValue() {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kSteamKey, kSteamPathValue, RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // "C:/S" takes 10 bytes with its terminator, so 6 characters are reserved; the resize below cuts
  // the string back to 4.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kSteamKey, kSteamPathValue, RRF_RT_REG_SZ, nullptr,
                   value.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcslen(value.c_str()));
  return value;
}

// Makes the key, and those above it, if they are missing. The size counts bytes and includes the
// terminator: 10 for "C:/S".
void SetSteamPathValue(const std::wstring& value) {
  const LSTATUS status =
      RegSetKeyValueW(HKEY_CURRENT_USER, kSteamKey, kSteamPathValue, REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ASSERT_EQ(status, ERROR_SUCCESS);
}

bool KeyExists(const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void RemoveSteamPathValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kSteamKey, kSteamPathValue); }

}  // namespace

SteamSettingChange::SteamSettingChange(const std::string& scratchFolder) {
  if (const std::optional<std::wstring> value = SteamPathValue()) {
    previous_ = std::filesystem::path(*value).u8string();
  }
  // Both must be asked before the value is written, since writing it makes the missing keys and
  // they would then look like the user's own.
  madeSteamKey_ = !KeyExists(kSteamKey);
  madeValveKey_ = !KeyExists(L"Software\\Valve");
  if (scratchFolder.empty()) {
    RemoveSteamPathValue();
    return;
  }
  // From "C:\t\" the registry gets "C:/t/Steam", while the folder expected back is "C:\t\Steam\".
  std::string steam = WithTrailingSeparator(scratchFolder) + "Steam";
  std::replace(steam.begin(), steam.end(), '\\', '/');
  SetSteamPathValue(Wide(steam));
  std::replace(steam.begin(), steam.end(), '/', '\\');
  steamFolder_ = steam + "\\";
}

SteamSettingChange::~SteamSettingChange() {
  if (previous_) {
    SetSteamPathValue(Wide(*previous_));
  } else {
    RemoveSteamPathValue();
  }
  // The inner key goes first, as RegDeleteKeyW refuses a key that still has subkeys. Keys that
  // were there before the test stay.
  if (madeSteamKey_) RegDeleteKeyW(HKEY_CURRENT_USER, kSteamKey);
  if (madeValveKey_) RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Valve");
}

}  // namespace mwp::platform_test
