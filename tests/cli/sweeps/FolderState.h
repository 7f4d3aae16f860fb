#pragma once

// What a folder holds, entry by entry: kind, mode and, for a file, its bytes.
// The sweeps compare whole folders with it, so that a changed mode, a folder
// or pipe in place of a file, or a leftover temporary shows as well as
// changed bytes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mwp::sweep_test {

struct FolderEntry {
  enum class Kind { kFile, kFolder, kPipe, kLink, kOther };
  Kind kind = Kind::kOther;
  unsigned mode = 0;  // permission bits
  std::vector<uint8_t> bytes;

  bool operator==(const FolderEntry& other) const {
    return kind == other.kind && mode == other.mode && bytes == other.bytes;
  }
  bool operator!=(const FolderEntry& other) const { return !(*this == other); }
};

// By path relative to the folder, '/' between names; a folder's own entry too.
using FolderState = std::map<std::string, FolderEntry>;

// Every entry below `folder` (empty when there is no such folder). Links are
// not followed.
FolderState ReadFolderState(const std::string& folder);

// Without the temporary files that a run stages its files in.
FolderState WithoutTemporaries(FolderState state);
// Without Backup/ and everything in it: the game's own files.
FolderState WithoutBackups(FolderState state);

// The first few differences, one a line; empty when the two are equal.
std::string DescribeDifferences(const FolderState& actual, const FolderState& expected);

}  // namespace mwp::sweep_test
