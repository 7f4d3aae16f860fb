#include <windows.h>

#include <string>

#include "platform/SystemDescription.h"

namespace mwp {
namespace {

// The functions are looked up by name: RtlGetVersion is not in the import
// libraries of every toolchain, and Wine's own functions are only there under
// Wine.
template <typename Function>
Function NtdllFunction(const char* name) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  // Through a function type without parameters, which any function pointer
  // may be cast to and back from without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, name)));
}

// RtlGetVersion tells the truth whatever the program's manifest claims to
// support, where GetVersionEx would answer for the newest version it names.
std::string WindowsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto getVersion = NtdllFunction<RtlGetVersionFunction>("RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (getVersion == nullptr || getVersion(&version) != 0) return "Windows";
  return "Windows " + std::to_string(version.dwMajorVersion) + "." +
         std::to_string(version.dwMinorVersion) + "." + std::to_string(version.dwBuildNumber);
}

std::string WineDescription() {
  using WineVersionFunction = const char*(CDECL*)();
  using WineHostFunction = void(CDECL*)(const char**, const char**);
  const auto wineVersion = NtdllFunction<WineVersionFunction>("wine_get_version");
  if (wineVersion == nullptr) return "";
  std::string text = std::string("under Wine ") + wineVersion();
  const auto wineHost = NtdllFunction<WineHostFunction>("wine_get_host_version");
  const char* system = nullptr;
  const char* release = nullptr;
  if (wineHost != nullptr) wineHost(&system, &release);
  if (system != nullptr && release != nullptr) {
    text += std::string(" on ") + system + " " + release;
  }
  return text;
}

}  // namespace

std::string DescribeSystem() {
  const std::string wine = WineDescription();
  return wine.empty() ? WindowsVersion() : WindowsVersion() + ", " + wine;
}

}  // namespace mwp
