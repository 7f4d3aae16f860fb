#pragma once

#include <string>
#include <vector>

namespace mwp {

// The folders of the Wine prefix `prefix` (ending in a separator) that
// programs are installed into, those that exist, in this order:
// drive_c/Program Files (x86), drive_c/Program Files and drive_c/GOG Games,
// each name found as Wine finds it, whatever its case. A prefix that Proton
// made (Steam's steamapps/compatdata/<game>/, Heroic's with Proton) keeps
// its drive_c/ in pfx/, where it is looked for when the prefix has none of
// its own.
std::vector<std::string> ProgramFoldersOfWinePrefix(const std::string& prefix);

}  // namespace mwp
