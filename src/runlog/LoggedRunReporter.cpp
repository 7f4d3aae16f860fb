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
  log_.Append("==== " + CurrentTimeUtc() + ": Morvessan Widescreen Patch " + run.version +
              " ====\n" + "System: " + DescribeSystem() + "\n" + "Program: " + run.program + "\n" +
              "Game folder: " + run.gameFolder + "\n" + "Asked for: " + run.request + "\n");
}

// The record is written first, so that it holds a message even when the
// program ends while the message is still shown.
void LoggedRunReporter::Log(const std::string& line) {
  log_.Append(Labelled("Log: ", line));
  shown_.Log(line);
}

void LoggedRunReporter::ShowMessage(const std::string& message) {
  log_.Append(Labelled("Message: ", message));
  shown_.ShowMessage(message);
}

void LoggedRunReporter::Note(const std::string& line) {
  log_.Append(Labelled("", line));
  shown_.Note(line);
}

void LoggedRunReporter::RecordOutcome(bool done) {
  log_.Append(done ? "Outcome: done\n\n" : "Outcome: refused or failed\n\n");
}

std::string LoggedRunReporter::DetailsLine() const {
  return log_.intact() ? "The details are in " + log_.path() + "\n" : "";
}

}  // namespace mwp
