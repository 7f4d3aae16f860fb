#include "patch/ClearedReadOnlyMarks.h"

#include "platform/Files.h"

namespace mwp {

Status ClearedReadOnlyMarks::Clear(const std::string& path) {
  bool marked = false;
  Status status = IsMarkedReadOnly(path, marked);
  if (!status.ok() || !marked) return status;
  status = ClearReadOnlyMark(path);
  if (status.ok()) cleared_.push_back(path);
  return status;
}

void ClearedReadOnlyMarks::PutBack() {
  // A mark that can't be set again leaves a writable file: nothing is lost.
  for (const std::string& path : cleared_) (void)SetReadOnlyMark(path, true);
  cleared_.clear();
}

}  // namespace mwp
