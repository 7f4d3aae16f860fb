#pragma once

// A file read and written in place, for tests that change a file's bytes
// where they stand. A run never does: it writes every file anew through the
// file layer's AtomicFileWriter.

#include <cstdint>
#include <string>

#include "base/Status.h"

namespace mwp::testing_support {

// A file opened for reading and writing in place: never created or truncated.
class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  Status Open(const std::string& path);
  const std::string& path() const { return path_; }
  Status Size(uint64_t& size) const;
  Status WriteAt(uint64_t position, const uint8_t* data, size_t size);
  Status ReadAt(uint64_t position, uint8_t* data, size_t size) const;
  // Forces the file's data to disk.
  Status Sync();
  Status Close();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace mwp::testing_support
