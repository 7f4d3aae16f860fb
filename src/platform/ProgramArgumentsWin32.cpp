// Windows implementation of ProgramArgumentsUtf8: the UTF-16 command line,
// split as the system splits it.

#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include "platform/ProgramArguments.h"
#include "platform/Win32Text.h"

namespace mwp {

std::vector<std::string> ProgramArgumentsUtf8(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string SystemHelpArgument() { return "/?"; }

bool HoldsAQuoteTheSystemKept(const std::string& argument) {
  return argument.find('"') != std::string::npos;
}

}  // namespace mwp
