#pragma once

// What the tests of the log of runs expect of a record, written apart from
// the tool's code.

#include <string>

namespace mwp::testing_support {

// Each line of `text` led by `label`, as a record holds what was shown.
inline std::string Labelled(const std::string& label, const std::string& text) {
  std::string labelled;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    labelled += label + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return labelled;
}

// Whether `line` is the first line of a record of this version:
// "==== YYYY-MM-DD HH:MM:SS UTC: Morvessan Widescreen Patch VERSION ====".
// Any date and time will do.
inline bool IsRecordHead(const std::string& line, const std::string& version) {
  const std::string pattern = "==== ####-##-## ##:##:## UTC: Morvessan Widescreen Patch ";
  const std::string end = " ====";
  if (line.size() != pattern.size() + version.size() + end.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (pattern[i] == '#' ? !digit : line[i] != pattern[i]) return false;
  }
  return line.compare(pattern.size(), version.size(), version) == 0 &&
         line.compare(pattern.size() + version.size(), end.size(), end) == 0;
}

}  // namespace mwp::testing_support
