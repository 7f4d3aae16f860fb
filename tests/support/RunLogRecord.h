#pragma once

// What the tests of the log of runs expect of a record, written apart from
// the tool's code. Every line of a log is "[MARK] TEXT"; the lines of one
// record share its mark, the first of them is its head and the last its
// outcome. The pieces of two records written at once may fall between each
// other, so a record is read by its mark, never by where its lines stand.

#include <string>
#include <vector>

namespace mwp::testing_support {

// Each line of `text` led by `label`, as a record holds what was shown.
inline std::string Labelled(const std::string& label, const std::string& text) {
  std::string labelled;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    labelled += label + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return labelled;
}

// Whether `line`, without its mark, is the first line of a record:
// "==== YYYY-MM-DD HH:MM:SS UTC: Morvessan Widescreen Patch VERSION ====".
// Any date and time will do, and any version when `version` is null.
inline bool IsRecordHead(const std::string& line, const char* version) {
  const std::string pattern = "==== ####-##-## ##:##:## UTC: Morvessan Widescreen Patch ";
  const std::string end = " ====";
  if (line.size() <= pattern.size() + end.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (pattern[i] == '#' ? !digit : line[i] != pattern[i]) return false;
  }
  const std::string named = line.substr(pattern.size(), line.size() - pattern.size() - end.size());
  return line.compare(line.size() - end.size(), end.size(), end) == 0 &&
         (version == nullptr ? !named.empty() : named == version);
}
inline bool IsRecordHead(const std::string& line, const std::string& version) {
  return IsRecordHead(line, version.c_str());
}

inline bool IsOutcome(const std::string& line) {
  return line == "Outcome: done" || line == "Outcome: refused or failed";
}

// One record as a reader gathers it by its mark.
struct LoggedRecord {
  std::string mark;
  std::string head;    // its first line, without the mark
  std::string body;    // the lines after the head, without the mark, each with its "\n"
  bool ended = false;  // its outcome came
};

// A log read line by line: its records, in the order of their heads, and the
// lines that belong to none (no mark, or a mark with no head before them, or
// after their record's outcome, or a second head).
struct LogReading {
  std::vector<LoggedRecord> records;
  std::vector<std::string> strays;
};

// The first few stray lines, each cut short, for a failure's message: a
// broken log may be huge.
inline std::string ShownStrays(const LogReading& reading) {
  std::string shown = std::to_string(reading.strays.size()) + " stray lines";
  for (size_t i = 0; i < reading.strays.size() && i < 3; ++i) {
    shown += "\n  " + reading.strays[i].substr(0, 120);
  }
  return shown;
}

inline LogReading ReadLog(const std::string& log) {
  LogReading reading;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    const size_t markEnd = line.find("] ");
    const std::string mark = markEnd == std::string::npos ? "" : line.substr(0, markEnd + 1);
    if (mark.size() < 3 || mark[0] != '[' || mark.find_first_of(" []", 1) != mark.size() - 1) {
      reading.strays.push_back(line);
      continue;
    }
    const std::string text = line.substr(mark.size() + 1);
    LoggedRecord* record = nullptr;
    for (LoggedRecord& known : reading.records) {
      if (known.mark == mark) record = &known;
    }
    if (record == nullptr && IsRecordHead(text, nullptr)) {
      reading.records.push_back(LoggedRecord{mark, text, "", false});
    } else if (record == nullptr || record->ended || IsRecordHead(text, nullptr)) {
      reading.strays.push_back(line);
    } else {
      record->body += text + "\n";
      record->ended = IsOutcome(text);
    }
  }
  return reading;
}

}  // namespace mwp::testing_support
