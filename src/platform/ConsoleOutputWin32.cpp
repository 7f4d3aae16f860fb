// Windows implementation of WriteOutput: WriteConsoleW for a console, the
// stream's own bytes for anything else.

#include <io.h>
#include <windows.h>

#include "platform/ConsoleOutput.h"
#include "platform/Win32Text.h"

namespace mwp {

namespace {

// A handle is a console's when it is a character device that has a console
// mode; a serial port or the NUL device is a character device too.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool WriteOutput(std::FILE* stream, const std::string& text) {
  const int descriptor = _fileno(stream);
  const HANDLE handle =
      descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (!IsConsole(handle)) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
  }
  // Whatever the stream still holds comes first.
  if (std::fflush(stream) != 0) return false;
  const std::wstring wide = Utf8ToWide(text);
  for (size_t written = 0; written < wide.size();) {
    DWORD put = 0;
    if (!WriteConsoleW(handle, wide.data() + written, static_cast<DWORD>(wide.size() - written),
                       &put, nullptr) ||
        put == 0) {
      return false;
    }
    written += put;
  }
  return true;
}

}  // namespace mwp
