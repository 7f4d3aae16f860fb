#include "runlog/RunLogFile.h"

#include <utility>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"

namespace mwp {

RunLogFile::RunLogFile(std::string path) : path_(std::move(path)), intact_(!path_.empty()) {}

void RunLogFile::Append(const std::string& text) {
  if (!intact_) return;
  if (!madeFolder_) {
    madeFolder_ = true;
    const std::string folder = FolderOf(path_);
    intact_ = folder.empty() || MakeDirs(folder).ok();
    if (!intact_) return;
  }
  intact_ = AppendToFile(path_, text).ok();
  uint64_t length = 0;
  if (intact_ && QueryFileLength(path_, length) && length > kRunLogLimit) KeepNewestHalf();
}

// Rewritten under a temporary name and renamed over the log, so that a
// failure or a crash leaves either the old file or the new one. Lines that
// another run adds in between may be lost: the log is not precious.
void RunLogFile::KeepNewestHalf() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path_, bytes).ok()) return;
  const std::string kept = NewestHalf(std::string(bytes.begin(), bytes.end()));
  (void)WriteFileAtomically(path_, std::vector<uint8_t>(kept.begin(), kept.end()),
                            Durability::kRegenerable);
}

std::string NewestHalf(const std::string& text) {
  const size_t middle = text.size() - text.size() / 2;
  if (middle == 0 || text[middle - 1] == '\n') return text.substr(middle);
  const size_t lineEnd = text.find('\n', middle);
  return lineEnd == std::string::npos ? "" : text.substr(lineEnd + 1);
}

}  // namespace mwp
