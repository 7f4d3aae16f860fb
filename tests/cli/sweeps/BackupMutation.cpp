/*
 * Turns what a first run left in a game folder into single edits of its backup, and carries them
 * out on disk. ViewBackupFolder reads the folder; EveryMutation and RandomMutation choose from
 * that view without touching the disk, and Apply makes a chosen edit on whatever the folder holds
 * by then. Since edits may follow one another, Apply rereads the record and checks line positions
 * anew instead of relying on the view. The game path must end in a slash, because names are
 * appended to it directly.
 */
#include "sweeps/BackupMutation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/GameFolderFixture.h"

namespace mwp::sweep_test {

namespace {

const char kRecord[] = "Backup record.txt";
const char kBytesPrefix[] = "# bytes ";
// A digest line is this many digits, two more characters, then the name, so the name starts at
// index 66.
constexpr size_t kDigestDigits = 64;

// A closing line end adds no empty last line, but an empty line in the middle is kept: "a\n\nb\n"
// gives "a", "", "b". Only "\n" splits, so a record with CR line ends comes back as a single line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The end follows the last line too, so a record that lacked its final line end gains one when
// rewritten.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

bool IsLengthLine(const std::string& line) { return line.rfind(kBytesPrefix, 0) == 0; }
// Judged by length and first character only; the digits themselves are not checked. The size must
// exceed 66 so that at least one character of name remains.
bool IsDigestLine(const std::string& line) {
  return line.size() > kDigestDigits + 2 && line[0] != '#';
}

// The name that a record line is about, or "".
std::string NameOfLine(const std::string& line) {
  if (IsLengthLine(line)) {
    // sizeof counts the closing zero, hence the - 1: the search starts at index 8, on the first
    // digit. In "# bytes 120 a b.txt" the blank found is at 11 and the name is "a b.txt", its own
    // blanks kept.
    const size_t blank = line.find(' ', sizeof kBytesPrefix - 1);
    return blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  if (IsDigestLine(line)) return line.substr(kDigestDigits + 2);
  if (line.rfind("# absent ", 0) == 0) return line.substr(9);
  return "";
}

// The digits of a line that may be changed: those of the length, or of the digest.
std::vector<size_t> DigitPlaces(const std::string& line) {
  std::vector<size_t> places;
  if (IsLengthLine(line)) {
    // For "# bytes 120 a.txt" these are 8, 9 and 10: places in the whole line, not in the number.
    for (size_t at = sizeof kBytesPrefix - 1; at < line.size() && line[at] != ' '; ++at) {
      places.push_back(at);
    }
  } else if (IsDigestLine(line)) {
    for (size_t at = 0; at < kDigestDigits; ++at) places.push_back(at);
  }
  return places;
}

// The result differs from the digit given and stays a digit of the same base, so the line keeps
// its length and form: hex 9 becomes a and f becomes 0, while decimal 9 becomes 0. Hex digits are
// taken to be lower case.
char OtherDigit(char digit, bool hex) {
  if (hex) return digit == 'f' ? '0' : digit == '9' ? 'a' : static_cast<char>(digit + 1);
  return digit == '9' ? '0' : static_cast<char>(digit + 1);
}

// Both bounds of the distribution are included, so this yields an index from 0 to count - 1. The
// count must be at least 1, since 0 - 1 would wrap to the largest size_t.
size_t Pick(std::mt19937& random, size_t count) {
  return std::uniform_int_distribution<size_t>(0, count - 1)(random);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string BackupMutation::Describe() const {
  // Positions are stored from 0 but told from 1, here and for `other` below.
  const std::string line1 = "line " + std::to_string(line + 1);
  switch (kind) {
    case Kind::kDropLine:
      return "record " + line1 + " dropped";
    case Kind::kDuplicateLine:
      return "record " + line1 + " doubled";
    case Kind::kSwapLines:
      return "record " + line1 + " swapped with line " + std::to_string(other + 1);
    case Kind::kChangeDigit:
      return "record " + line1 + " digit " + std::to_string(other + 1) + " changed";
    case Kind::kCarriageReturnsOnly:
      return "record with CR line ends";
    case Kind::kNoLineEnds:
      return "record without line ends";
    case Kind::kEmptyRecord:
      return "record emptied";
    case Kind::kAbsentAdded:
      return "record says " + Quoted(name) + " absent after its lines";
    case Kind::kAbsentInstead:
      return "record says " + Quoted(name) + " absent instead of its lines";
    case Kind::kRemoveFile:
      return "Backup/" + name + " removed";
    case Kind::kSwapFiles:
      return "Backup/" + name + " swapped with Backup/" + otherName;
    case Kind::kReplaceFile:
      return "Backup/" + name + " replaced by the bytes of " + otherName;
    case Kind::kFolderInstead:
      return "Backup/" + name + " made a folder";
    case Kind::kPipeInstead:
      return "Backup/" + name + " made a named pipe";
  }
  return "";
}

BackupFolderView ViewBackupFolder(const std::string& game) {
  namespace fs = std::filesystem;
  BackupFolderView view;
  view.recordLines = SplitLines(cli_test::ReadText(game + "Backup/" + kRecord));
  for (const std::string& line : view.recordLines) {
    const std::string name = NameOfLine(line);
    // A file can have both a length and a digest line, so a name is kept only at its first
    // appearance; lines about no file give "" and are passed over.
    if (!name.empty() &&
        std::find(view.names.begin(), view.names.end(), name) == view.names.end()) {
      view.names.push_back(name);
    }
  }
  for (const auto& entry : fs::directory_iterator(game + "Backup")) {
    view.files.push_back(entry.path().filename().string());
  }
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    const std::string relative = fs::relative(entry.path(), game).generic_string();
    if (entry.is_regular_file() && relative.rfind("Backup/", 0) != 0) {
      view.gameFiles.push_back(relative);
    }
  }
  // Directory iteration has no promised order; sorting makes the same seed choose the same files
  // on each machine. The names need no sorting, as they follow the record.
  std::sort(view.files.begin(), view.files.end());
  std::sort(view.gameFiles.begin(), view.gameFiles.end());
  return view;
}

std::vector<BackupMutation> EveryMutation(const BackupFolderView& view, std::mt19937& random) {
  using Kind = BackupMutation::Kind;
  std::vector<BackupMutation> all;
  const size_t lines = view.recordLines.size();
  for (size_t line = 0; line < lines; ++line) {
    all.push_back({Kind::kDropLine, line, 0, "", ""});
    all.push_back({Kind::kDuplicateLine, line, 0, "", ""});
    // Only neighbours are swapped, so n lines give n - 1 swaps rather than one for each pair.
    if (line + 1 < lines) all.push_back({Kind::kSwapLines, line, line + 1, "", ""});
    const std::vector<size_t> places = DigitPlaces(view.recordLines[line]);
    if (!places.empty()) {
      all.push_back({Kind::kChangeDigit, line, places[Pick(random, places.size())], "", ""});
    }
  }
  all.push_back({Kind::kCarriageReturnsOnly, 0, 0, "", ""});
  all.push_back({Kind::kNoLineEnds, 0, 0, "", ""});
  all.push_back({Kind::kEmptyRecord, 0, 0, "", ""});
  for (const std::string& name : view.names) {
    all.push_back({Kind::kAbsentAdded, 0, 0, name, ""});
    all.push_back({Kind::kAbsentInstead, 0, 0, name, ""});
  }
  for (size_t first = 0; first < view.files.size(); ++first) {
    const std::string& file = view.files[first];
    all.push_back({Kind::kRemoveFile, 0, 0, file, ""});
    all.push_back({Kind::kFolderInstead, 0, 0, file, ""});
    all.push_back({Kind::kPipeInstead, 0, 0, file, ""});
    // Starting after `first` takes each pair once, since swapping A with B is the same as B with
    // A: three files give three swaps.
    for (size_t second = first + 1; second < view.files.size(); ++second) {
      all.push_back({Kind::kSwapFiles, 0, 0, file, view.files[second]});
    }
    for (const std::string& gameFile : view.gameFiles) {
      all.push_back({Kind::kReplaceFile, 0, 0, file, gameFile});
    }
  }
  return all;
}

BackupMutation RandomMutation(const BackupFolderView& view, std::mt19937& random) {
  using Kind = BackupMutation::Kind;
  const size_t lines = view.recordLines.size();
  // Relies on kPipeInstead being the last kind and on the values running from 0 without gaps; a
  // kind added after it would never be drawn.
  const Kind kind = static_cast<Kind>(Pick(random, static_cast<size_t>(Kind::kPipeInstead) + 1));
  // Braced initialisers are evaluated left to right, so the draws come in a fixed order and a seed
  // repeats its mutation. The view needs at least one record line, even for kinds that ignore
  // `line`.
  BackupMutation mutation{kind, Pick(random, lines), Pick(random, lines), "", ""};
  if (kind == Kind::kChangeDigit) {
    // Lines about absent files have no digit to change, so the line drawn above is replaced by one
    // drawn from those that have.
    std::vector<size_t> lengthOrDigest;
    for (size_t line = 0; line < lines; ++line) {
      if (!DigitPlaces(view.recordLines[line]).empty()) lengthOrDigest.push_back(line);
    }
    mutation.line = lengthOrDigest[Pick(random, lengthOrDigest.size())];
    const std::vector<size_t> places = DigitPlaces(view.recordLines[mutation.line]);
    mutation.other = places[Pick(random, places.size())];
  }
  if (kind == Kind::kAbsentAdded || kind == Kind::kAbsentInstead) {
    mutation.name = view.names[Pick(random, view.names.size())];
  } else {
    mutation.name = view.files[Pick(random, view.files.size())];
  }
  mutation.otherName = kind == Kind::kReplaceFile
                           ? view.gameFiles[Pick(random, view.gameFiles.size())]
                           : view.files[Pick(random, view.files.size())];
  return mutation;
}

bool Apply(const BackupMutation& mutation, const std::string& game) {
  using Kind = BackupMutation::Kind;
  namespace fs = std::filesystem;
  const std::string record = game + "Backup/" + kRecord;
  const std::string file = game + "Backup/" + mutation.name;
  // An earlier mutation may have made the record a pipe, which a read would wait on.
  const bool editsTheRecord = mutation.kind <= Kind::kAbsentInstead;
  if (editsTheRecord && !fs::is_regular_file(record)) return false;
  std::vector<std::string> lines =
      editsTheRecord ? SplitLines(cli_test::ReadText(record)) : std::vector<std::string>();
  std::string text;
  std::error_code error;
  switch (mutation.kind) {
    case Kind::kDropLine:
      if (mutation.line >= lines.size()) return false;
      lines.erase(lines.begin() + static_cast<long>(mutation.line));
      text = JoinLines(lines, "\n");
      break;
    case Kind::kDuplicateLine:
      if (mutation.line >= lines.size()) return false;
      // The copy lands before the original, leaving the two side by side. Inserting an element of
      // the same vector is allowed; the library copes with the shift.
      lines.insert(lines.begin() + static_cast<long>(mutation.line), lines[mutation.line]);
      text = JoinLines(lines, "\n");
      break;
    case Kind::kSwapLines:
      if (mutation.line >= lines.size() || mutation.other >= lines.size()) return false;
      std::swap(lines[mutation.line], lines[mutation.other]);
      text = JoinLines(lines, "\n");
      break;
    case Kind::kChangeDigit: {
      if (mutation.line >= lines.size() || mutation.other >= lines[mutation.line].size()) {
        return false;
      }
      char& digit = lines[mutation.line][mutation.other];
      // A digest line counts in hex, a length in decimal: place 8 of "# bytes 999 a.txt" gives
      // 099, where hex would give a99.
      digit = OtherDigit(digit, IsDigestLine(lines[mutation.line]));
      text = JoinLines(lines, "\n");
      break;
    }
    case Kind::kCarriageReturnsOnly:
      text = JoinLines(lines, "\r");
      break;
    case Kind::kNoLineEnds:
      text = JoinLines(lines, "");
      break;
    case Kind::kEmptyRecord:
      // The text is still empty here, and writing it below empties the record.
      break;
    case Kind::kAbsentAdded:
      lines.push_back("# absent " + mutation.name);
      text = JoinLines(lines, "\n");
      break;
    case Kind::kAbsentInstead:
      // Takes out each line about the name, whether length, digest or an earlier absent line, so
      // that the new line is the only one left about it.
      lines.erase(std::remove_if(
                      lines.begin(), lines.end(),
                      [&](const std::string& line) { return NameOfLine(line) == mutation.name; }),
                  lines.end());
      lines.push_back("# absent " + mutation.name);
      text = JoinLines(lines, "\n");
      break;
    case Kind::kRemoveFile:
      // remove_all also takes away a folder put there by an earlier mutation; it counts 0 when
      // nothing has that name, which makes the result false.
      return fs::remove_all(file, error) > 0;
    case Kind::kSwapFiles: {
      const std::string second = game + "Backup/" + mutation.otherName;
      const std::string aside = game + "swapped";
      // Goes through a third name outside Backup/, because renaming straight onto the second file
      // would destroy it. Renaming never opens the files, so a pipe cannot make it wait, and each
      // keeps its mode.
      return ::rename(file.c_str(), aside.c_str()) == 0 &&
             ::rename(second.c_str(), file.c_str()) == 0 &&
             ::rename(aside.c_str(), second.c_str()) == 0;
    }
    case Kind::kReplaceFile: {
      const std::vector<uint8_t> bytes = cli_test::ReadBytes(game + mutation.otherName);
      // Clears the place first, as it may hold a folder or a pipe, and opening a pipe to write
      // would wait for a reader. The count is ignored: a file already gone is simply created.
      fs::remove_all(file, error);
      cli_test::WriteBytes(file, bytes);
      return true;
    }
    case Kind::kFolderInstead:
      return fs::remove_all(file, error) > 0 && ::mkdir(file.c_str(), 0755) == 0;
    case Kind::kPipeInstead:
      // Like mkdir, mkfifo fails on a name in use, so the old entry has to go first.
      return fs::remove_all(file, error) > 0 && ::mkfifo(file.c_str(), 0644) == 0;
  }
  // Reached only by the kinds that edit the record, as the file kinds return from their own cases.
  cli_test::WriteText(record, text);
  return true;
}

}  // namespace mwp::sweep_test
