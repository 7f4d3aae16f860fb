#pragma once

#include <string>

#include "platform/RunReporter.h"

namespace mwp {

// Undoes every patch run: puts each file that "Backup/" holds back over its
// game file, and sets "Screen Width" and "Screen Height" of the configuration
// back to the values of its backup (a key the backup lacked is removed; with
// no backup of the configuration, it stays as it is and the log says so).
// Every other line of the configuration stays. "Backup/" stays, so the tool
// can be applied again. The same lock, checks and all-or-nothing swap as a
// patch run. `gameFolder` ends in a separator. Returns true when it logged
// "Done!\n"; false after a refusal or failure, reported through `reporter`.
bool RunRestore(const std::string& gameFolder, RunReporter& reporter);

}  // namespace mwp
