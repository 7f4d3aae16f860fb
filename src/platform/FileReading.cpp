// The reading of files that is the same on every system.
//
//   TooLongStatus   the refusal of a file longer than its limit
//   StdioFile

#include "platform/FileReading.h"

#include "platform/FilesInternal.h"

namespace mwp {

Status TooLongStatus(const std::string& path, uint64_t length, uint64_t limit) {
  return Status::Error(StatusKind::kDamaged, path + " is " + std::to_string(length) +
                                                 " bytes long, more than such a file can be (" +
                                                 std::to_string(limit) + " bytes at most)");
}

StdioFile::~StdioFile() { Reset(nullptr); }

void StdioFile::Reset(FILE* file) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = file;
}

}  // namespace mwp
