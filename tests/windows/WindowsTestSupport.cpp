/*
 * Gives the Windows tests text conversion, child processes and a direct look at DirectDraw, with
 * Wine's path functions looked up at run time so that the code also loads where they do not exist.
 * Both ways of running a program build one command line and pass it to Start; captured output is
 * then read to its end before the exit code is waited for. A failed start is reported as a test
 * failure at once, and later calls recognise it by the null process handle.
 */
#include "WindowsTestSupport.h"

#include <ddraw.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace mwp::windows_test {

std::wstring Wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

std::string Utf8(const std::wstring& wide) { return std::filesystem::path(wide).u8string(); }

std::wstring BuildFilePath(const char* path) {
  if (path[0] == '/') {
    using ToDosName = wchar_t*(CDECL*)(const char*);
    const auto toDosName = reinterpret_cast<ToDosName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    // Only Wine's kernel32 exports this function; elsewhere the lookup gives null and the path is
    // converted as it stands.
    if (toDosName != nullptr) {
      wchar_t* dosName = toDosName(path);
      if (dosName != nullptr) {
        std::wstring result = dosName;
        // Wine allocates the name on the process heap and leaves it to the caller to free, so it
        // is copied into result first.
        HeapFree(GetProcessHeap(), 0, dosName);
        return result;
      }
    }
  }
  return Wide(path);
}

std::string OnWinesRootDrive(const std::string& path) {
  using ToUnixName = char*(CDECL*)(const wchar_t*);
  const auto toUnixName = reinterpret_cast<ToUnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnixName == nullptr) return "";
  char* unixName = toUnixName(Wide(path).c_str());
  if (unixName == nullptr) return "";
  // The Unix name starts with a slash, so "/home/x" becomes "Z:/home/x" and then "Z:\home\x".
  std::string onTheRootDrive = std::string("Z:") + unixName;
  HeapFree(GetProcessHeap(), 0, unixName);
  for (char& c : onTheRootDrive) c = c == '/' ? '\\' : c;
  // A folder given with a trailing separator keeps one, so that a caller can append a file name
  // directly.
  if (!path.empty() && (path.back() == '\\' || path.back() == '/') &&
      onTheRootDrive.back() != '\\') {
    onTheRootDrive.push_back('\\');
  }
  return onTheRootDrive;
}

namespace {

// One argument as the C runtime's parser reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: a\b keeps its one, while a\"b gets 1 * 2 + 1 =
    // 3, two that read back as one and one that escapes the quote.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           const std::wstring& folder, bool captureOutput) {
  std::wstring commandLine = Quoted(program);
  for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
  Start(program, commandLine, folder, captureOutput);
}

ChildProcess::ChildProcess(AsTyped, const std::wstring& program, const std::wstring& typed,
                           const std::wstring& folder, bool captureOutput) {
  Start(program, Quoted(program) + L" " + typed, folder, captureOutput);
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
void ChildProcess::Start(const std::wstring& program, std::wstring commandLine,
                         const std::wstring& folder, bool captureOutput) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE writeEnd = nullptr;
  if (captureOutput) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(&output_, &writeEnd, &inheritable, 0)) {
      ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
      return;
    }
    // Both ends were created inheritable, but the child needs only the write end.
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
  }
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, captureOutput, 0,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process_)) {
    ADD_FAILURE() << "can't start " << Utf8(program) << ": error " << GetLastError();
    // Keeps started() false and lets the destructor skip the process handles.
    process_ = PROCESS_INFORMATION{};
  }
  // Only the child holds the write end now, so reading ends with the child.
  if (writeEnd != nullptr) CloseHandle(writeEnd);
}

ChildProcess::~ChildProcess() {
  if (process_.hProcess != nullptr) {
    DWORD code = 0;
    // A wait of 0 only polls. Termination is asynchronous, hence the second wait before the
    // handles are closed.
    if (!Wait(0, code)) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  if (output_ != nullptr) CloseHandle(output_);
}

bool ChildProcess::Wait(DWORD milliseconds, DWORD& exitCode) {
  if (process_.hProcess == nullptr ||
      WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) {
    return false;
  }
  return GetExitCodeProcess(process_.hProcess, &exitCode) != 0;
}

std::string ChildProcess::ReadOutput() {
  std::string text;
  if (output_ == nullptr) return text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

namespace {

long long RunToItsEnd(ChildProcess& child, std::string* output) {
  if (!child.started()) return -1;
  // Reading comes first: a child that fills the pipe blocks until someone reads, so waiting first
  // could use up the whole minute.
  if (output != nullptr) *output = child.ReadOutput();
  DWORD code = 0;
  if (!child.Wait(60000, code)) return -1;
  // The wider type keeps large codes apart from -1: 0xFFFFFFFF comes back as 4294967295.
  return code;
}

}  // namespace

long long RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                     const std::wstring& folder, std::string* output) {
  ChildProcess child(program, arguments, folder, output != nullptr);
  return RunToItsEnd(child, output);
}

long long RunTyped(const std::wstring& program, const std::wstring& typed,
                   const std::wstring& folder, std::string* output) {
  ChildProcess child(ChildProcess::AsTyped{}, program, typed, folder, output != nullptr);
  return RunToItsEnd(child, output);
}

namespace {

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);

HRESULT WINAPI KeepMode(DDSURFACEDESC* description, void* context) {
  // The description belongs to DirectDraw and is copied, since the list is read after the
  // enumeration has ended.
  static_cast<std::vector<DDSURFACEDESC>*>(context)->push_back(*description);
  return DDENUMRET_OK;
}

}  // namespace

std::vector<std::string> ExpectedModeEntries(bool& available) {
  available = false;
  std::vector<std::string> entries;
  HMODULE ddraw = LoadLibraryW(L"ddraw.dll");
  if (ddraw == nullptr) return entries;
  const auto create = reinterpret_cast<DirectDrawCreateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ddraw, "DirectDrawCreate")));
  IDirectDraw* directDraw = nullptr;
  if (create != nullptr && create(nullptr, &directDraw, nullptr) == DD_OK) {
    std::vector<DDSURFACEDESC> reported;
    available =
        directDraw->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &reported, KeepMode) == DD_OK;
    // The object's code lives in the library, so it is released before FreeLibrary.
    directDraw->Release();
    for (const DDSURFACEDESC& mode : reported) {
      const auto width = static_cast<int>(mode.dwWidth);
      const auto height = static_cast<int>(mode.dwHeight);
      if (mode.ddpfPixelFormat.dwRGBBitCount != 16 || width < 800 || height < 600) continue;
      char entry[32];
      std::snprintf(entry, sizeof entry, "%dx%d", width, height);
      // Inserting at the front reverses the order: 800x600 reported before 1024x768 gives
      // "1024x768", "800x600".
      entries.insert(entries.begin(), entry);
    }
  }
  FreeLibrary(ddraw);
  return entries;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a carriage return directly before a line feed goes: "a\r\nb\r" becomes "a\nb\r".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result.push_back(text[i]);
  }
  return result;
}

}  // namespace mwp::windows_test
