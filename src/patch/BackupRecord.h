#pragma once

// The record of the backups: one small text file in the backup folder that
// says what each backup must be, so that a backup that went missing or changed
// is never taken for the game's own file, and which game files the game did
// not have before the first run, so that they are never backed up later.
//
// The file is plain text that sha256sum can check by hand ("sha256sum -c" in
// the backup folder; it skips the lines that start with "#"):
//
//   # <comment lines>
//   # bytes <length in decimal> <backup name>
//   <64 lower-case hex digits of its SHA-256>  <backup name>
//   # absent <game file's backup name>
//
// Names run to the end of the line. Lines end in LF (a CR before it is
// ignored; a CR anywhere else is damage). Any other line starting with "#" is
// a comment; any other line is damage, and so is a record that lists no file.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Sha256.h"
#include "base/Status.h"

namespace mwp {

class BackupRecord {
 public:
  struct Entry {
    std::string name;  // the backup's bare name, as in the backup folder
    bool absent = false;
    uint64_t length = 0;  // when not absent
    std::string digest;   // when not absent: 64 lower-case hex digits
  };

  // Reads `text`, the contents of the record at `path` (named in errors).
  static Status Parse(const std::string& text, const std::string& path, BackupRecord& record);
  std::string Format() const;

  // Null when the record says nothing of `name`.
  const Entry* Find(const std::string& name) const;
  void SetSaved(const std::string& name, uint64_t length, const Sha256Digest& digest);
  void SetAbsent(const std::string& name);

 private:
  Entry& EntryFor(const std::string& name);

  std::vector<Entry> entries_;  // in the order first written
};

}  // namespace mwp
