#pragma once

#include <string>
#include <vector>

#include "base/Status.h"

namespace mwp {

// What a widening call made of its source. The wideners touch no file and
// talk to nobody: the run writes the new bytes and decides what the user sees.
enum class WidenOutcome {
  kWritten,          // the new bytes are the widened image
  kNotNeeded,        // the screen is 800 pixels wide or less: nothing read
  kUnsupportedType,  // not an image this tool rebuilds: no new bytes
  kCopiedUnchanged,  // already large enough: the new bytes are the source as it is
  kFailed,           // a damaged source, or an image too large to store: no new bytes
};

// A widening's outcome and what the user is to learn of it.
struct WidenResult {
  WidenOutcome outcome = WidenOutcome::kNotNeeded;
  // For kFailed: "Can't widen <name>: <reason>", of the reason's kind.
  Status failure;
  // Lines for the run's log, each ending in "\n", in the order they arose:
  // an image copied unchanged, a row that starts too early. A failure may
  // follow lines of the rows before it.
  std::vector<std::string> logLines;
};

}  // namespace mwp
