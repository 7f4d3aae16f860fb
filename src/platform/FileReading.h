#pragma once

// Reading files whole or as a stream, listing folders, and the one write that
// only ever adds to a file (a log's).
//
//   kNoLengthLimit, ReadWholeFile   a regular file read whole, to a limit
//   ReadFileEnd                     only the last part of a regular file
//   AppendToFile                    text added at a file's end
//   ListFolder                      the names in a folder
//   StdioFile, OpenForReading       a file opened as a stream
//
// A failure names the file and the system's reason.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Status.h"

namespace mwp {

// Reads a regular file whole. A pipe, a device or a folder is refused before
// anything is read (opening never waits for a writer), and no more than the
// length that the file has when it is opened is read, so that the buffer is
// sized before the first byte comes in. A file longer than `limit` at that
// moment is refused as kDamaged before a byte is read: a file that no longer
// is what it claims (a backup grown to gigabytes, say) costs no memory.
constexpr uint64_t kNoLengthLimit = UINT64_MAX;
Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents,
                     uint64_t limit = kNoLengthLimit);

// Reads the last `length` bytes of the regular file `path` (all of it when it
// is no longer) into `contents`, and says in `start` where they begin in the
// file. Nothing before them is read, so that a file of any length costs no
// more than `length`. Refused as ReadWholeFile refuses.
Status ReadFileEnd(const std::string& path, uint64_t length, std::vector<uint8_t>& contents,
                   uint64_t& start);

// Adds `text` at the end of the regular file `path`, creating it when it is
// missing; for a log, which every process only ever adds to. A pipe, a device
// or a folder is refused without waiting.
Status AppendToFile(const std::string& path, const std::string& text);

// The names of the entries of a folder, without "." and "..", in no
// particular order.
Status ListFolder(const std::string& folder, std::vector<std::string>& names);

// Owns a FILE* and closes it when it goes out of scope.
class StdioFile {
 public:
  StdioFile() = default;
  explicit StdioFile(FILE* file) : file_(file) {}
  ~StdioFile();
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  FILE* get() const { return file_; }
  // Closes the file held so far and takes ownership of `file`.
  void Reset(FILE* file);
  explicit operator bool() const { return file_ != nullptr; }

 private:
  FILE* file_ = nullptr;
};

// Opens `path` for binary reading; an error names the file.
Status OpenForReading(const std::string& path, StdioFile& file);

}  // namespace mwp
