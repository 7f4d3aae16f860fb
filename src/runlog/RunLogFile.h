#pragma once

#include <cstdint>
#include <string>

namespace mwp {

// Past this length the log keeps only its newest records.
constexpr uint64_t kRunLogLimit = 1u << 20;
// How much of its end a log past the limit keeps at most: well under the
// limit, so that many runs are added before the next trim.
constexpr uint64_t kRunLogKept = kRunLogLimit / 2;

// The log file that every run of the tool adds its record to, for users to
// attach to a bug report. It is not precious: a failure to write it never
// touches the run, and it stays bounded by dropping its older records.
class RunLogFile {
 public:
  explicit RunLogFile(std::string path);

  // Adds `text` at the end, the folder made when missing; then, when the file
  // has grown past kRunLogLimit, keeps only the records that start in its
  // last kRunLogKept bytes. After one failure to add, every later call does
  // nothing, so that a record has no holes in it; a failure to trim is
  // ignored.
  void Append(const std::string& text);
  // Whether everything appended so far is in the file.
  bool intact() const { return intact_; }
  const std::string& path() const { return path_; }

 private:
  void KeepNewestRecords();

  std::string path_;
  bool intact_;
  bool madeFolder_ = false;
};

// The part of `tail`, the end of a log cut anywhere, from the first record
// whose first line starts after a line end in it: what the log keeps when it
// has grown too long. "" when no record starts there.
std::string NewestRecords(const std::string& tail);

}  // namespace mwp
