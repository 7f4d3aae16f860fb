#pragma once

// The lines of a record in the log of runs. Two runs may write into one log at
// once, and a record goes into the file in pieces (the part up to a message is
// written before the message is shown), so the pieces of two records can fall
// between each other. Every line therefore begins with its record's mark, and
// a reader groups the lines by it:
//
//   [676210c3-48213-1] ==== 2024-12-18 00:01:07 UTC: Morvessan Widescreen Patch 1.1.0 ====
//   [676210c3-48213-1] System: Linux 6.1.0 ...
//   [676210c3-48213-1] Message: Error! ...
//   [676210c3-48213-1] Outcome: refused or failed
//
//   NewRecordMark      the mark of a record about to start
//   MarkedLines        text as lines of a record, after a label
//   RecordHeadLine, IsRecordHeadLine
//                      the first line of a record, written and recognised

#include <cstddef>
#include <ctime>
#include <string>

namespace mwp {

// "[<start time, seconds in hex>-<process id>-<record of that process>]":
// unique among the records that can be written at the same time, as no two
// running processes share an id, and short enough to lead every line.
std::string NewRecordMark(std::time_t start);

// Each line of `text` as a line of the record marked `mark`: the first led by
// `label`, the further ones indented. Empty text is one line holding
// the label alone.
std::string MarkedLines(const std::string& mark, const std::string& label, const std::string& text);

// "<mark> ==== <time> UTC: Morvessan Widescreen Patch <version> ====\n", the
// time given as "YYYY-MM-DD HH:MM:SS".
std::string RecordHeadLine(const std::string& mark, const std::string& time,
                           const std::string& version);

// Whether the line of `text` that starts at `lineStart` is the first line of
// a record, of any version.
bool IsRecordHeadLine(const std::string& text, size_t lineStart);

}  // namespace mwp
