#pragma once

// Which folder a path names on its disk, whatever the path's spelling: the
// device and inode on POSIX, the volume serial number and file ID on Windows,
// after links. Two paths name the same folder exactly when their identities
// are equal, so a set of identities tells in one look-up whether a folder was
// met before under another name (a link, a second spelling, a library that a
// second list names again).

#include <cstddef>
#include <cstdint>
#include <string>

namespace mwp {

struct FolderIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;

  bool operator==(const FolderIdentity& other) const {
    return volume == other.volume && file == other.file;
  }
};

struct FolderIdentityHash {
  size_t operator()(const FolderIdentity& identity) const {
    // Inodes and file IDs differ mostly in their low bits, volumes hardly at all.
    return static_cast<size_t>(identity.file * 0x9E3779B97F4A7C15ull ^ identity.volume);
  }
};

// The identity of the folder `path` names (a trailing separator is allowed);
// false when it names no folder: nothing, a file, or what the system can't
// look up.
bool QueryFolderIdentity(const std::string& path, FolderIdentity& identity);

}  // namespace mwp
