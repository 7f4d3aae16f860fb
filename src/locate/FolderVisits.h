#pragma once

#include <cstddef>

namespace mwp {

// The folders that one search looks at, counted against a fixed bound: a
// home with more folders than any player's, or library lists that name
// thousands of libraries, end the search in bounded time with what it found.
class FolderVisits {
 public:
  explicit FolderVisits(size_t bound) : left_(bound) {}

  // Counts one more folder; false, counting nothing, once the bound is reached.
  bool Visit() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }
  bool exhausted() const { return left_ == 0; }

 private:
  size_t left_;
};

}  // namespace mwp
