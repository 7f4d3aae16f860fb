// The naming of temporary files, the same on every system.

#include "platform/Files.h"

namespace mwp {

bool IsTemporaryName(const std::string& name) {
  constexpr size_t kMarkerLength = sizeof kTemporaryMarker - 1;
  constexpr size_t kDigits = 6;
  // "." + at least one character + marker + digits
  if (name.size() < 2 + kMarkerLength + kDigits || name[0] != '.') return false;
  const size_t marker = name.size() - kDigits - kMarkerLength;
  if (name.compare(marker, kMarkerLength, kTemporaryMarker) != 0) return false;
  for (size_t i = name.size() - kDigits; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

}  // namespace mwp
