#include "runlog/LoggedRunReporter.h"

#include <ctime>

#include "platform/SystemDescription.h"
#include "runlog/RecordLines.h"

namespace mwp {
namespace {

// UTC, so that records from players in different time zones compare.
std::string TimeUtc(std::time_t time) {
  const std::tm* utc = std::gmtime(&time);
  char text[32] = "";
  if (utc == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", utc) == 0) {
    return "unknown time";
  }
  return text;
}

}  // namespace

const char kRestoreRequest[] = "undo, the original game files put back (--restore)";

std::string DescribeRequest(const PatchRequest& request) {
  return DescribeChoice(
      std::to_string(request.size.width) + "x" + std::to_string(request.size.height),
      request.fullscreen);
}

std::string DescribeChoice(const std::string& choice, bool fullscreen) {
  return choice + (fullscreen ? ", fullscreen" : ", windowed");
}

LoggedRunReporter::LoggedRunReporter(RunReporter& shown, const std::string& logPath,
                                     const RunDescription& run)
    : shown_(shown), log_(logPath) {
  const std::time_t start = std::time(nullptr);
  mark_ = NewRecordMark(start);
  pending_ = RecordHeadLine(mark_, TimeUtc(start), run.version) +
             MarkedLines(mark_, "System: ", DescribeSystem()) +
             MarkedLines(mark_, "Program: ", run.program) +
             MarkedLines(mark_, "Game folder: ", run.gameFolder) +
             MarkedLines(mark_, "Asked for: ", run.request);
}

void LoggedRunReporter::Log(const std::string& line) {
  pending_ += MarkedLines(mark_, "Log: ", line);
  shown_.Log(line);
}

// The record so far is written before the message is shown, so that it
// holds the message even when the program ends while the message is shown.
void LoggedRunReporter::ShowMessage(const std::string& message) {
  pending_ += MarkedLines(mark_, "Message: ", message);
  WritePending();
  shown_.ShowMessage(message);
}

void LoggedRunReporter::Note(const std::string& line) {
  pending_ += MarkedLines(mark_, "", line);
  shown_.Note(line);
}

void LoggedRunReporter::RecordOutcome(bool done) {
  pending_ += MarkedLines(mark_, "Outcome: ", done ? "done" : "refused or failed");
  WritePending();
}

// One append for many lines: another run writing its record at the same
// time (one waiting for this run's folder, say) never lands in the middle of
// a line, and lands between this record's pieces only, where the marks tell
// the records apart.
void LoggedRunReporter::WritePending() {
  log_.Append(pending_);
  pending_.clear();
}

std::string LoggedRunReporter::DetailsLine() const {
  return log_.intact() ? "The details are in " + log_.path() + "\n" : "";
}

}  // namespace mwp
