#include "patch/CheckedFolder.h"

#include <cstdio>
#include <cstdlib>

namespace mwp {

bool IsGoneFromVirtualStore(const CheckedFile& checked) {
  return checked.file->inVirtualStore && checked.gameKind == PathKind::kMissing;
}

const CheckedFile& CheckedFolder::Of(const char* name) const {
  for (const CheckedFile& file : files) {
    if (std::string(file.file->name) == name) return file;
  }
  // Asked only for files that every check records. Any other file's bytes
  // in their place could be written over a game file: a fault of this
  // program, which stops before anything is written.
  std::fprintf(stderr, "Morvessan Widescreen Patch: no check recorded %s\n", name);
  std::abort();
}

}  // namespace mwp
