// The paths of the file layer that are the same on every system: the names
// of its temporary files.
//
//   IsTemporaryName, FolderOf, FileNameOf, TemporaryNameBeside

#include "platform/FilePaths.h"

#include <random>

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

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const size_t separator = path.find_last_of("\\/");
#else
  const size_t separator = path.rfind('/');
#endif
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

std::string FileNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

std::string TemporaryNameBeside(const std::string& path) {
  static std::mt19937 generator{std::random_device{}()};
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  std::string digits = std::to_string(generator() % 1000000);
  digits.insert(0, 6 - digits.size(), '0');
  return folder + "." + name + kTemporaryMarker + digits;
}

}  // namespace mwp
