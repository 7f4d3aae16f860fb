#pragma once

namespace mwp {

// What a widening call did with its destination. Only kFailed leaves a problem
// behind for the user; it has then been shown through the reporter, and the
// destination keeps the content it had before the call.
enum class WidenOutcome {
  kWritten,          // the widened image replaced the destination
  kNotNeeded,        // the screen is 800 pixels wide or less: nothing opened
  kUnsupportedType,  // not an image this tool rebuilds: shown, nothing written
  kCopiedUnchanged,  // already wide enough: the source replaced the destination as it is
  kFailed,           // unreadable or damaged source, or unwritable destination
};

}  // namespace mwp
