#pragma once

#include <cstdint>
#include <string>

namespace mwp {

// Past this length the older half of the log goes.
constexpr uint64_t kRunLogLimit = 1u << 20;

// The log file that every run of the tool adds its record to, for users to
// attach to a bug report. It is not precious: a failure to write it never
// touches the run, and it stays bounded by dropping its older half.
class RunLogFile {
 public:
  explicit RunLogFile(std::string path);

  // Adds `text` at the end, the folder made when missing, then drops the
  // older half when the file has grown past kRunLogLimit. After one failure
  // every later call does nothing, so that a record has no holes in it.
  void Append(const std::string& text);
  // Whether everything appended so far is in the file.
  bool intact() const { return intact_; }
  const std::string& path() const { return path_; }

 private:
  void KeepNewestHalf();

  std::string path_;
  bool intact_;
  bool madeFolder_ = false;
};

// The newer half of `text`, starting at a line: what the log keeps when it
// has grown too long.
std::string NewestHalf(const std::string& text);

}  // namespace mwp
