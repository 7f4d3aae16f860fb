#pragma once

// The words in which a run and an undo say how they ended, written once.

#include <string>

#include "base/Status.h"

namespace mwp {

// What the user does again once the file that another program held is free.
enum class Retry { kPressApply, kRunTheUndo };

// "Error! <message>. Nothing was changed.": the one voice of every failure
// that leaves the game folder as it was. A message that ends in a stop (or
// an exclamation) keeps it, so nothing is said twice. By the
// failure's kind it says what to do: a file in use is to be closed and the
// run or the undo tried again (`retry`), and access denied gets the system's
// way out of a protected folder.
std::string RefusalMessage(const Status& status, Retry retry = Retry::kPressApply);
// A failure that left the folder changed, followed on its own line by
// `whatToDo`.
std::string HalfDoneMessage(const Status& status, const std::string& whatToDo);
// The same refusal as a Status, keeping the kind and the system's reason.
Status Refusal(const Status& status, Retry retry);

// The log line that says that Windows' copy of the configuration, saved by
// an earlier run, has gone since.
std::string VirtualStoreCopyGoneLine(const std::string& path);

}  // namespace mwp
