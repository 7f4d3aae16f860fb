// POSIX implementation of ProgramArgumentsUtf8: the arguments are the bytes
// that the program was given, UTF-8 in any UTF-8 locale.

#include "platform/ProgramArguments.h"

namespace mwp {

std::vector<std::string> ProgramArgumentsUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string SystemHelpArgument() { return ""; }

// The shell removes every quote it reads; one that is left was meant, as a
// file name may hold one.
bool HoldsAQuoteTheSystemKept(const std::string&) { return false; }

}  // namespace mwp
