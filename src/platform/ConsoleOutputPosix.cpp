// POSIX implementation of WriteOutput: a terminal takes the bytes as they are,
// UTF-8 in any UTF-8 locale.

#include "platform/ConsoleOutput.h"

namespace mwp {

bool WriteOutput(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace mwp
