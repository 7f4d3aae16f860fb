#pragma once

#include <string>

#include "base/RunReporter.h"
#include "patch/PatchRun.h"
#include "runlog/RunLogFile.h"

namespace mwp {

// What a run was asked to do, for the head of its record in the log.
struct RunDescription {
  std::string program;  // which front end: "dialog", "command line"
  std::string version;
  std::string gameFolder;
  std::string request;  // e.g. "1280x720, fullscreen"
};

// The size and mode of a patch run: "1280x720, fullscreen".
std::string DescribeRequest(const PatchRequest& request);
// The same for a front end's choice that names no size, said by `choice`
// ("no size selected"), with the mode chosen beside it.
std::string DescribeChoice(const std::string& choice, bool fullscreen);
// The undo's request.
extern const char kRestoreRequest[];

// Passes everything a run reports on to the front end's own reporter, and
// writes the run's record into the log file: a head (the date and time in
// UTC, the tool's version, the system, what the run was asked), every log
// line, message and note, and the outcome last. The record goes into the file
// in pieces that end at a message or at the outcome, each in one append, and
// every line of it starts with the record's own mark (RecordLines.h), so that
// it can be told apart from another run's record written at the same time.
// Writing the log never changes what the user is shown.
class LoggedRunReporter : public RunReporter {
 public:
  // Begins the record for the log at `logPath`.
  LoggedRunReporter(RunReporter& shown, const std::string& logPath, const RunDescription& run);

  void Log(const std::string& line) override;
  void ShowMessage(const std::string& message) override;
  void Note(const std::string& line) override;
  // The end of the record: the run finished ("Done!"), or it was refused or
  // failed.
  void RecordOutcome(bool done);

  // "The details are in <log>\n", for a front end to show after a failure;
  // "" when the log does not hold the whole record.
  std::string DetailsLine() const;

 private:
  void WritePending();

  RunReporter& shown_;
  RunLogFile log_;
  std::string mark_;
  std::string pending_;  // the part of the record not yet written
};

}  // namespace mwp
