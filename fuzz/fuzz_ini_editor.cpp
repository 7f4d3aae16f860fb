// Sets the two screen-size keys in arbitrary configuration file contents.

#include <cstdint>
#include <string>

#include "patch/IniEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string contents(reinterpret_cast<const char*>(data), size);
  std::string once = mwp::SetProfileString(contents, "Options", "Screen Width", "1024");
  once = mwp::SetProfileString(once, "Options", "Screen Height", "768");
  // Writing the same values again must change nothing: a key that the editor
  // wrote is one that it finds again.
  std::string twice = mwp::SetProfileString(once, "Options", "Screen Width", "1024");
  twice = mwp::SetProfileString(twice, "Options", "Screen Height", "768");
  if (twice != once) __builtin_trap();
  return 0;
}
