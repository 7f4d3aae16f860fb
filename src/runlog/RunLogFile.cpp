#include "runlog/RunLogFile.h"

#include <utility>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "runlog/RecordLines.h"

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
  if (intact_ && QueryFileLength(path_, length) && length > kRunLogLimit) KeepNewestRecords();
}

// Only the end that is kept is read, however long the file has grown, and one
// byte before it, which tells whether the kept part starts on a line of its
// own. The file behind a link to the log is the one rewritten, so that the
// link stays. It is rewritten under a temporary name, forced to disk and
// renamed over the log, so that a crash leaves either the old file or the new
// one; this happens once in many runs, so the wait for the disk costs little.
// Lines that another run adds in between may be lost: the log is not precious.
void RunLogFile::KeepNewestRecords() {
  std::string file;
  if (!FollowLinks(path_, file).ok()) return;
  std::vector<uint8_t> tail;
  uint64_t start = 0;
  if (!ReadFileEnd(file, kRunLogKept + 1, tail, start).ok()) return;
  // Another run has trimmed it meanwhile.
  if (start == 0) return;
  const std::string kept = NewestRecords(std::string(tail.begin(), tail.end()));
  (void)WriteFileAtomically(file, std::vector<uint8_t>(kept.begin(), kept.end()));
}

std::string NewestRecords(const std::string& tail) {
  for (size_t lineEnd = tail.find('\n'); lineEnd != std::string::npos;
       lineEnd = tail.find('\n', lineEnd + 1)) {
    if (IsRecordHeadLine(tail, lineEnd + 1)) return tail.substr(lineEnd + 1);
  }
  return "";
}

}  // namespace mwp
