#include "runlog/LoggedRunReporter.h"

#include <ctime>

#include "platform/SystemDescription.h"

namespace mwp {
namespace {

// UTC, so that records from players in different time zones compare.
std::string CurrentTimeUtc() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  char text[32] = "";
  if (utc == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", utc) == 0) {
    return "unknown time";
  }
  return text;
}

// Each line of `text` led by `label`, its further lines indented, so that
// every line of the record shows what it belongs to.
std::string Labelled(const std::string& label, const std::string& text) {
  std::string record = label;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (start > 0) record += "    ";
    record += text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  if (text.empty()) record += "\n";
  return record;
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
  pending_ = "==== " + CurrentTimeUtc() + ": Morvessan Widescreen Patch " + run.version +
             " ====\n" + "System: " + DescribeSystem() + "\n" + "Program: " + run.program + "\n" +
             "Game folder: " + run.gameFolder + "\n" + "Asked for: " + run.request + "\n";
}

void LoggedRunReporter::Log(const std::string& line) {
  pending_ += Labelled("Log: ", line);
  shown_.Log(line);
}

// The record so far is written before the message is shown, so that it
// holds the message even when the program ends while the message is shown.
void LoggedRunReporter::ShowMessage(const std::string& message) {
  pending_ += Labelled("Message: ", message);
  WritePending();
  shown_.ShowMessage(message);
}

void LoggedRunReporter::Note(const std::string& line) {
  pending_ += Labelled("", line);
  shown_.Note(line);
}

void LoggedRunReporter::RecordOutcome(bool done) {
  pending_ += done ? "Outcome: done\n\n" : "Outcome: refused or failed\n\n";
  WritePending();
}

// One append for many lines: another run writing its record at the same
// time (one waiting for this run's folder, say) never lands in the middle.
void LoggedRunReporter::WritePending() {
  log_.Append(pending_);
  pending_.clear();
}

std::string LoggedRunReporter::DetailsLine() const {
  return log_.intact() ? "The details are in " + log_.path() + "\n" : "";
}

}  // namespace mwp
