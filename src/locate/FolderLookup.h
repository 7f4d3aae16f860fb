#pragma once

#include <string>

namespace mwp {

// The existing folder `relative` (names joined by the separator, ending in
// one) below `folder` (ending in one), each name found as Wine finds it,
// whatever its case (platform/NameLookup.h): Steam on Linux, Wine and the
// launchers have spelt "steamapps" as "SteamApps" and "Program Files (x86)"
// as "program files (x86)". False when there is none, or two spellings and
// none exact.
bool FindFolderBelow(const std::string& folder, const std::string& relative, std::string& found);

}  // namespace mwp
