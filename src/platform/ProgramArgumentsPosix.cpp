// POSIX implementation of ProgramArgumentsUtf8: the arguments are the bytes
// that the program was given, UTF-8 in any UTF-8 locale.

#include "platform/ProgramArguments.h"

namespace mwp {

std::vector<std::string> ProgramArgumentsUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace mwp
