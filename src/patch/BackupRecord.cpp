/*
 * Turns the text of the backup record into entries and back, with one entry for each name. Parse
 * goes line by line and lets the length line and the digest line of a backup fill the same entry
 * through EntryFor, then checks the entries as a whole. Format writes them in their stored order,
 * so a record that is read and written again keeps its order.
 */
#include "patch/BackupRecord.h"

#include <cctype>

namespace mwp {
namespace {

constexpr char kBytesPrefix[] = "# bytes ";
constexpr char kAbsentPrefix[] = "# absent ";
// A SHA-256 digest is 32 bytes, at two hex digits each.
constexpr size_t kDigestDigits = 64;

// The comparison is clipped at the end of the line, so a line shorter than the prefix is simply
// unequal.
bool StartsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// An empty text passes, so the caller has to check the length itself, as Parse does.
bool IsLowerHex(const std::string& text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

bool ParseLength(const std::string& text, uint64_t& length) {
  // Nineteen digits can't overflow: the largest, 9999999999999999999, is below 2^64, which has
  // twenty digits.
  if (text.empty() || text.size() > 19) return false;
  length = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    length = length * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

// On an error `record` keeps the entries read so far, so it must not be used unless the status is
// ok.
Status BackupRecord::Parse(const std::string& text, const std::string& path, BackupRecord& record) {
  record.entries_.clear();
  size_t lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // After a last line without an LF this lies past the end, and the loop's test stops there.
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto damaged = [&](const std::string& what) {
      return Status::Error(StatusKind::kDamaged,
                           path + " is damaged: line " + std::to_string(lineNumber) + " " + what);
    };
    // Lines ended by a CR alone would be read as one, and a comment at its
    // start would hide every entry after it.
    if (line.find('\r') != std::string::npos) {
      return damaged("holds a CR without an LF after it; the record's lines end in LF");
    }
    if (StartsWith(line, kBytesPrefix)) {
      // sizeof counts the terminating zero of the array, hence the 1 taken off.
      const std::string rest = line.substr(sizeof kBytesPrefix - 1);
      // Only the first blank splits, so "1234 Menu one.bak" gives length 1234 and the name "Menu
      // one.bak".
      const size_t blank = rest.find(' ');
      uint64_t length = 0;
      if (blank == std::string::npos || blank + 1 == rest.size() ||
          !ParseLength(rest.substr(0, blank), length)) {
        return damaged("gives no length and name");
      }
      Entry& entry = record.EntryFor(rest.substr(blank + 1));
      entry.absent = false;
      entry.length = length;
    } else if (StartsWith(line, kAbsentPrefix)) {
      const std::string name = line.substr(sizeof kAbsentPrefix - 1);
      if (name.empty()) return damaged("names no file");
      // When a name is given both as saved and as absent, its later line decides.
      record.EntryFor(name).absent = true;
    } else if (line[0] == '#') {
      // The two prefixes must be tested before this, since they start with "#" too and their lines
      // would be lost as comments.
      continue;
    } else {
      // "<digest>  <name>", or "<digest> *<name>" as sha256sum writes for
      // binary mode.
      if (line.size() < kDigestDigits + 3 || line[kDigestDigits] != ' ' ||
          (line[kDigestDigits + 1] != ' ' && line[kDigestDigits + 1] != '*') ||
          !IsLowerHex(line.substr(0, kDigestDigits))) {
        return damaged("is no digest and name");
      }
      // The name starts at index 66, after 64 digits and two separators; the size test above
      // leaves it at least one character.
      Entry& entry = record.EntryFor(line.substr(kDigestDigits + 2));
      entry.absent = false;
      entry.digest = line.substr(0, kDigestDigits);
    }
  }
  // Every run lists the files it saved: a record that lists none vouches for
  // nothing, and would leave each backup beside it unproven.
  if (record.entries_.empty()) {
    return Status::Error(StatusKind::kDamaged, path + " is damaged: it lists no file");
  }
  // Checked only after the last line, as a length line may come before its digest line.
  for (const Entry& entry : record.entries_) {
    if (!entry.absent && entry.digest.empty()) {
      return Status::Error(StatusKind::kDamaged,
                           path + " is damaged: it gives no digest for " + entry.name);
    }
  }
  return Status::Ok();
}

// Each line of the preamble must read as a comment or a blank line in Parse, so none may start
// with one of the two prefixes.
std::string BackupRecord::Format() const {
  std::string text =
      "# Morvessan Widescreen Patch: the game's own files, as the first run found them.\n"
      "# Every run and every restore checks the backups in this folder against this\n"
      "# record before using them. To check them by hand, in this folder:\n"
      "#   sha256sum -c \"Backup record.txt\"\n"
      "# \"bytes\" gives a backup's length. \"absent\" names a game file that was not\n"
      "# there before the first run: the tool made it, and an undo removes it again.\n"
      "\n";
  for (const Entry& entry : entries_) {
    if (entry.absent) {
      text += kAbsentPrefix + entry.name + "\n";
    } else {
      text += kBytesPrefix + std::to_string(entry.length) + " " + entry.name + "\n";
      text += entry.digest + "  " + entry.name + "\n";
    }
  }
  return text;
}

// The pointer goes into the vector and holds only until an entry is added.
const BackupRecord::Entry* BackupRecord::Find(const std::string& name) const {
  for (const Entry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void BackupRecord::SetSaved(const std::string& name, uint64_t length, const Sha256Digest& digest) {
  Entry& entry = EntryFor(name);
  entry.absent = false;
  entry.length = length;
  entry.digest = ToHex(digest);
}

void BackupRecord::SetAbsent(const std::string& name) {
  Entry& entry = EntryFor(name);
  // The whole entry is replaced, so no old length or digest stays behind.
  entry = Entry{name, true, 0, ""};
}

BackupRecord::Entry& BackupRecord::EntryFor(const std::string& name) {
  for (Entry& entry : entries_) {
    if (entry.name == name) return entry;
  }
  // A new entry starts as saved but with no digest, a state that Parse refuses unless a later line
  // completes it.
  entries_.push_back(Entry{name, false, 0, ""});
  return entries_.back();
}

}  // namespace mwp
