#pragma once

#include <string>
#include <vector>

#include "base/Status.h"

namespace mwp {

// The read-only marks of configuration files, cleared for the swap that
// replaces them: the game's profile writer keeps nothing in a read-only file,
// so the new file goes without the mark. When the swap is undone, each old
// file gets its mark back, as if the run had never been; only Keep leaves
// them cleared.
class ClearedReadOnlyMarks {
 public:
  ClearedReadOnlyMarks() = default;
  ~ClearedReadOnlyMarks() { PutBack(); }
  ClearedReadOnlyMarks(const ClearedReadOnlyMarks&) = delete;
  ClearedReadOnlyMarks& operator=(const ClearedReadOnlyMarks&) = delete;

  // Clears the mark of the existing file `path`, and remembers it where it
  // was set.
  Status Clear(const std::string& path);
  // The swap is done: the marks stay cleared.
  void Keep() { cleared_.clear(); }
  // Sets every mark cleared here again, as far as the system lets it.
  void PutBack();

 private:
  std::vector<std::string> cleared_;
};

}  // namespace mwp
