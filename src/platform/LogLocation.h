#pragma once

#include <string>

namespace mwp {

// Where the tool keeps its log of runs, one file per user, in the place the
// system sets aside for a program's state:
// - on Windows, "Morvessan Widescreen Patch\patch.log" in the user's
//   LocalAppData folder;
// - elsewhere, "morvessan-widescreen-patch/patch.log" in $XDG_STATE_HOME, or in
//   ~/.local/state when that is unset or not an absolute path.
// "" when the system names no such place (no home folder). The folder may
// still be missing.
std::string LogFilePath();

}  // namespace mwp
