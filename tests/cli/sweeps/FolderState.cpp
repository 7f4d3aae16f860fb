/*
 * Turns a folder tree into a map from relative path to kind, permission bits and file bytes, and
 * tells in words how two such maps differ. A caller reads one map before a run of the tool and one
 * after it, may strip entries with either filter, and hands both to DescribeDifferences, where an
 * empty text means that they are equal. The filters take their map by value and return the reduced
 * one, so they can be nested inside a call.
 */
#include "sweeps/FolderState.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/FilePaths.h"

namespace mwp::sweep_test {

namespace {

FolderEntry::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FolderEntry::Kind::kFile;
  if (S_ISDIR(mode)) return FolderEntry::Kind::kFolder;
  if (S_ISFIFO(mode)) return FolderEntry::Kind::kPipe;
  if (S_ISLNK(mode)) return FolderEntry::Kind::kLink;
  return FolderEntry::Kind::kOther;
}

const char* KindName(FolderEntry::Kind kind) {
  switch (kind) {
    case FolderEntry::Kind::kFile:
      return "file";
    case FolderEntry::Kind::kFolder:
      return "folder";
    case FolderEntry::Kind::kPipe:
      return "named pipe";
    case FolderEntry::Kind::kLink:
      return "link";
    case FolderEntry::Kind::kOther:
      break;
  }
  return "special file";
}

std::string Octal(unsigned mode) {
  // Entries hold at most 07777, so four digits and the closing null fit: 0640 prints as 0640,
  // 04755 as 4755.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

std::string LastName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FolderState ReadFolderState(const std::string& folder) {
  namespace fs = std::filesystem;
  FolderState state;
  std::error_code error;
  // With an error_code nothing is thrown for a missing folder: the iterator starts at the end and
  // the map stays empty.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string path = it->path().string();
    struct stat info;
    // lstat describes a link itself, not its target, so a link to a file becomes kLink without
    // bytes.
    if (::lstat(path.c_str(), &info) != 0) continue;
    FolderEntry entry;
    entry.kind = KindOf(info.st_mode);
    entry.mode = info.st_mode & 07777;
    if (entry.kind == FolderEntry::Kind::kFile) {
      // In one read: the sweeps read thousands of folders, under the
      // sanitizers too.
      std::ifstream in(path, std::ios::binary);
      entry.bytes.resize(static_cast<size_t>(info.st_size));
      in.read(reinterpret_cast<char*>(entry.bytes.data()),
              static_cast<std::streamsize>(info.st_size));
      // gcount is what was really read, so a file that could not be opened ends with no bytes
      // instead of a run of zeros.
      entry.bytes.resize(static_cast<size_t>(in.gcount()));
    }
    state[fs::relative(it->path(), folder).generic_string()] = std::move(entry);
  }
  return state;
}

FolderState WithoutTemporaries(FolderState state) {
  for (auto it = state.begin(); it != state.end();) {
    // erase hands back the entry after the removed one; stepping on from a removed iterator would
    // be undefined.
    it = IsTemporaryName(LastName(it->first)) ? state.erase(it) : std::next(it);
  }
  return state;
}

FolderState WithoutBackups(FolderState state) {
  for (auto it = state.begin(); it != state.end();) {
    // The slash in the prefix matters: "Backup/a" goes, while "Backup2/a" stays.
    const bool backup = it->first == "Backup" || it->first.compare(0, 7, "Backup/") == 0;
    it = backup ? state.erase(it) : std::next(it);
  }
  return state;
}

std::string DescribeDifferences(const FolderState& actual, const FolderState& expected) {
  constexpr int kShown = 4;
  std::string text;
  int found = 0;
  const auto note = [&](const std::string& line) {
    // Every difference is counted but only the first four are kept as text, so six end in "... 2
    // more".
    if (found++ < kShown) text += line + "\n";
  };
  for (const auto& [path, entry] : expected) {
    const auto it = actual.find(path);
    // The first of kind, bytes and mode that differs is the one told, so each path gets one line
    // at most.
    if (it == actual.end()) {
      note(path + ": missing");
    } else if (it->second.kind != entry.kind) {
      note(path + ": a " + KindName(it->second.kind) + ", not a " + KindName(entry.kind));
    } else if (it->second.bytes != entry.bytes) {
      note(path + ": other bytes (" + std::to_string(it->second.bytes.size()) + ", not " +
           std::to_string(entry.bytes.size()) + ")");
    } else if (it->second.mode != entry.mode) {
      note(path + ": mode " + Octal(it->second.mode) + ", not " + Octal(entry.mode));
    }
  }
  for (const auto& [path, entry] : actual) {
    if (expected.count(path) == 0) note(path + ": unexpected " + KindName(entry.kind));
  }
  if (found > kShown) text += "... " + std::to_string(found - kShown) + " more\n";
  return text;
}

}  // namespace mwp::sweep_test
