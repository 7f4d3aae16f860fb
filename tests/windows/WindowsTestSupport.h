#pragma once

// Helpers for the tests that only run on Windows (under Wine on the build
// machine): text conversion, programs of the build started as child
// processes, and DirectDraw asked directly.

#include <windows.h>

#include <string>
#include <vector>

namespace mwp::windows_test {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// A file of the build as this process can open it. The build records paths of
// the machine that built it; under Wine a path of the Unix side is reached
// through the drive that Wine maps to it.
std::wstring BuildFilePath(const char* path);

// The existing `path` through the drive that Wine maps to the Unix root
// ("Z:\..."), a second way to the same file; "" on Windows itself.
std::string OnWinesRootDrive(const std::string& path);

// A program started with arguments in a folder; killed if it still runs when
// the object goes away.
class ChildProcess {
 public:
  // `output` receives what the program writes to its standard output and
  // standard error when `captureOutput` is set.
  ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments,
               const std::wstring& folder, bool captureOutput = false);
  // The same with the arguments as a player types them (`typed`), handed on
  // unchanged as cmd hands them on, for the program to split as it does.
  struct AsTyped {};
  ChildProcess(AsTyped, const std::wstring& program, const std::wstring& typed,
               const std::wstring& folder, bool captureOutput = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }
  // Waits up to `milliseconds` for the end; true with the exit code once it ended.
  bool Wait(DWORD milliseconds, DWORD& exitCode);
  // Reads the captured output to its end (the program's end) and returns it.
  std::string ReadOutput();

 private:
  void Start(const std::wstring& program, std::wstring commandLine, const std::wstring& folder,
             bool captureOutput);

  PROCESS_INFORMATION process_{};
  HANDLE output_ = nullptr;
};

// Runs a program to its end (at most a minute); returns its exit code, or -1
// when it did not start or end.
long long RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                     const std::wstring& folder, std::string* output = nullptr);
// The same with the arguments as a player types them in cmd.
long long RunTyped(const std::wstring& program, const std::wstring& typed,
                   const std::wstring& folder, std::string* output = nullptr);

// The mode list that the dialog should show, made from DirectDraw's report
// asked here directly: 16-bit modes of at least 800x600, as "WxH", the last
// reported first. `available` is false when DirectDraw could not be asked.
std::vector<std::string> ExpectedModeEntries(bool& available);

// Text with each "\r\n" turned into "\n", as a Windows program's text output and
// its edit controls hold it.
std::string WithoutCarriageReturns(const std::string& text);

}  // namespace mwp::windows_test
