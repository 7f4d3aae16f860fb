#pragma once

#include <string>

namespace mwp {

// How a patch run talks to the user: progress lines for the log pane and
// messages that the user must acknowledge. The dialog shows them in its log pane
// and in message boxes; the command line writes them to stdout and stderr.
class RunReporter {
 public:
  virtual ~RunReporter() = default;
  // `line` carries its own "\n".
  virtual void Log(const std::string& line) = 0;
  virtual void ShowMessage(const std::string& message) = 0;
  // A fact about the run for the record that users attach to a bug report,
  // such as which executable it started from; never shown to the user.
  // `line` carries its own "\n".
  virtual void Note(const std::string& /*line*/) {}
};

}  // namespace mwp
