#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mwp {

using ScreenSize = std::pair<int, int>;  // width, height

// The distinct mode sizes of the connected outputs of the X server in DISPLAY,
// as the `xrandr` program prints them, ordered by width and then height. The
// tests compare against it, so it asks the server through another client than
// the tool's own code. Fails the calling test when xrandr cannot be run.
std::vector<ScreenSize> SizesReportedByXrandr();

// The entries that the dialog should list for those sizes: the ones of at
// least 800 by 600, largest first.
std::vector<std::string> ExpectedEntries(const std::vector<ScreenSize>& sizes);

}  // namespace mwp
