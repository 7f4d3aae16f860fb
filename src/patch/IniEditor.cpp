#include "patch/IniEditor.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace mwp {

namespace {

// One line of the text, as offsets into it: [begin, contentEnd) is the text of
// the line, [contentEnd, end) its line break (empty for a last line without one).
struct Line {
  size_t begin;
  size_t contentEnd;
  size_t end;
};

std::vector<Line> SplitLines(const std::string& contents) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < contents.size()) {
    size_t newline = contents.find('\n', begin);
    if (newline == std::string::npos) {
      // A carriage return that ends the file is the first half of a line
      // break, not part of the line: once the break is completed the line
      // must read the same.
      size_t end = contents.size();
      size_t contentEnd = contents[end - 1] == '\r' ? end - 1 : end;
      lines.push_back({begin, contentEnd, end});
      break;
    }
    size_t contentEnd = newline > begin && contents[newline - 1] == '\r' ? newline - 1 : newline;
    lines.push_back({begin, contentEnd, newline + 1});
    begin = newline + 1;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& text, size_t from, size_t to) {
  while (from < to && IsBlank(text[from])) ++from;
  return from;
}

std::string Trimmed(const std::string& text, size_t from, size_t to) {
  from = SkipBlanks(text, from, to);
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsBlankLine(const std::string& text, const Line& line) {
  return SkipBlanks(text, line.begin, line.contentEnd) == line.contentEnd;
}

std::optional<std::string> SectionNameOf(const std::string& text, const Line& line) {
  size_t first = SkipBlanks(text, line.begin, line.contentEnd);
  if (first == line.contentEnd || text[first] != '[') return std::nullopt;
  size_t close = text.find(']', first + 1);
  if (close == std::string::npos || close > line.contentEnd) close = line.contentEnd;
  return Trimmed(text, first + 1, close);
}

// The position of the '=' that ends the key's name, when the line is a key.
std::optional<size_t> KeyEqualsSignOf(const std::string& text, const Line& line) {
  size_t first = SkipBlanks(text, line.begin, line.contentEnd);
  if (first == line.contentEnd || text[first] == ';') return std::nullopt;
  size_t equals = text.find('=', first);
  if (equals == std::string::npos || equals >= line.contentEnd) return std::nullopt;
  return equals;
}

// New lines follow the file's own convention; a file that shows none gets the
// one the profile writer uses on Windows.
std::string LineBreakOf(const std::string& text, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (line.end > line.contentEnd && text[line.end - 1] == '\n') {
      return text.substr(line.contentEnd, line.end - line.contentEnd);
    }
  }
  return "\r\n";
}

// What must follow the last line before anything is appended after it: a
// whole line break, the rest of a half one, or nothing.
std::string BreakNeededAfter(const std::string& text, const Line& line,
                             const std::string& lineBreak) {
  if (line.end == line.contentEnd) return lineBreak;
  if (text[line.end - 1] != '\n') return "\n";
  return "";
}

}  // namespace

std::string SetProfileString(const std::string& contents, const std::string& section,
                             const std::string& key, const std::string& value) {
  const std::vector<Line> lines = SplitLines(contents);
  const std::string lineBreak = LineBreakOf(contents, lines);
  const std::string keyLine = key + "=" + value + lineBreak;

  size_t sectionIndex = 0;
  while (sectionIndex < lines.size()) {
    std::optional<std::string> name = SectionNameOf(contents, lines[sectionIndex]);
    if (name && EqualIgnoringCase(*name, section)) break;
    ++sectionIndex;
  }

  if (sectionIndex == lines.size()) {
    std::string result = contents;
    if (!lines.empty()) result += BreakNeededAfter(contents, lines.back(), lineBreak);
    return result + "[" + section + "]" + lineBreak + keyLine;
  }

  size_t lastNonBlank = sectionIndex;
  for (size_t i = sectionIndex + 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (SectionNameOf(contents, line)) break;
    std::optional<size_t> equals = KeyEqualsSignOf(contents, line);
    if (equals && EqualIgnoringCase(Trimmed(contents, line.begin, *equals), key)) {
      size_t valueBegin = SkipBlanks(contents, *equals + 1, line.contentEnd);
      return contents.substr(0, valueBegin) + value + contents.substr(line.contentEnd);
    }
    if (!IsBlankLine(contents, line)) lastNonBlank = i;
  }

  const Line& after = lines[lastNonBlank];
  std::string result = contents.substr(0, after.end) + BreakNeededAfter(contents, after, lineBreak);
  return result + keyLine + contents.substr(after.end);
}

}  // namespace mwp
