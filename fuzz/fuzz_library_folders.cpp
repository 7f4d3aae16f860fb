// Reads Steam's list of libraries from arbitrary text. Whatever it finds must
// come back unchanged from a list written in the modern form with Valve's
// quoting: every library is read whole, whatever its letters.

#include <cstdint>
#include <string>
#include <vector>

#include "locate/LibraryFoldersVdf.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> libraries = mwp::LibraryFoldersInText(text);
  std::string rewritten = "\"libraryfolders\" {";
  for (size_t i = 0; i < libraries.size(); ++i) {
    rewritten += " \"" + std::to_string(i) + "\" { \"path\" " + Quoted(libraries[i]) + " }";
  }
  rewritten += " }";
  if (mwp::LibraryFoldersInText(rewritten) != libraries) __builtin_trap();
  return 0;
}
