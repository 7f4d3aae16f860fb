/*
 * Writes the marked lines of a log record and recognises its head line again. NewRecordMark makes
 * the mark that the two writing functions put before each line. IsRecordHeadLine checks the same
 * layout using the same constants, so a change to the mark or the head must keep heads already in
 * a log recognisable.
 */
#include "runlog/RecordLines.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "platform/ProcessId.h"

namespace mwp {
namespace {

const char kHeadStart[] = "==== ";
const char kHeadEnd[] = " ====";
const char kProduct[] = " UTC: Morvessan Widescreen Patch ";

// Covers what NewRecordMark prints between the brackets: lowercase hex, decimal digits and
// hyphens.
bool IsMarkCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
}

}  // namespace

std::string NewRecordMark(std::time_t start) {
  // The dialog writes a record for every "Apply", so one process has many.
  static std::atomic<unsigned> recordsOfThisProcess{0};
  // The atomic increment gives each record its own number, even across threads, starting at 1.
  const unsigned record = ++recordsOfThisProcess;
  char mark[64] = "";
  // Only the low 32 bits of the time are kept, so this part is exactly eight hex digits.
  std::snprintf(mark, sizeof(mark), "[%08" PRIx64 "-%" PRIu64 "-%u]",
                static_cast<uint64_t>(start) & 0xffffffffu, CurrentProcessId(), record);
  return mark;
}

std::string MarkedLines(const std::string& mark, const std::string& label,
                        const std::string& text) {
  const std::string indent = "    ";
  std::string lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines += mark + " " + (start == 0 ? label : indent) + text.substr(start, end - start) + "\n";
    // A final line break adds no empty line: for "a\n" `start` becomes 2, the size, and the loop
    // ends.
    start = end + 1;
  }
  if (text.empty()) lines = mark + " " + label + "\n";
  return lines;
}

std::string RecordHeadLine(const std::string& mark, const std::string& time,
                           const std::string& version) {
  return mark + " " + kHeadStart + time + kProduct + version + kHeadEnd + "\n";
}

bool IsRecordHeadLine(const std::string& text, size_t lineStart) {
  size_t lineEnd = text.find('\n', lineStart);
  if (lineEnd == std::string::npos) lineEnd = text.size();
  // `lineStart` may equal the size of `text`, which gives an empty line and false, but must not
  // exceed it, as substr would throw.
  const std::string line = text.substr(lineStart, lineEnd - lineStart);
  if (line.empty() || line[0] != '[') return false;
  const size_t markEnd = line.find("] ");
  if (markEnd == std::string::npos || markEnd < 2) return false;
  for (size_t i = 1; i < markEnd; ++i) {
    if (!IsMarkCharacter(line[i])) return false;
  }
  const std::string rest = line.substr(markEnd + 2);
  const std::string start = kHeadStart;
  const std::string end = kHeadEnd;
  // The size check keeps the start and end markers from sharing characters in a short line.
  return rest.size() > start.size() + end.size() && rest.compare(0, start.size(), start) == 0 &&
         rest.compare(rest.size() - end.size(), end.size(), end) == 0 &&
         rest.find(kProduct) != std::string::npos;
}

}  // namespace mwp
