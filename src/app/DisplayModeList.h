#pragma once

// The resolutions that the tool offers: the 16-bit display modes of at least
// 800 by 600 that the display system reports, and the list entries made of
// them. Nothing here depends on the GUI, so the command line can list the
// same entries as the dialog.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "platform/DisplayModes.h"

namespace mwp {

// An accepted mode; every accepted mode has 16 bits per pixel.
struct DisplayMode {
  int32_t width;
  int32_t height;
};

// Accepted modes, in the order in which they were reported. Only
// CollectDisplayMode appends to one.
using DisplayModeList = std::vector<DisplayMode>;

// Appends `mode` to `list` when it has exactly 16 bits per pixel and is at
// least 800 wide and 600 high. The enumeration always runs through every mode.
void CollectDisplayMode(const ReportedDisplayMode& mode, DisplayModeList& list);

// Passes every mode that the display system reports to CollectDisplayMode.
// Without a display system, or when it cannot report modes, nothing is
// collected and the status says why.
Status CollectReportedDisplayModes(DisplayModeList& list);

// The entry text of a mode, "%dx%d": "1024x768".
std::string DisplayModeText(const DisplayMode& mode);

// The modes of `list` in the reverse of the reported order, the order in
// which the list shows them from top to bottom: the mode of the list's entry
// at index i is element i.
std::vector<DisplayMode> ListedModes(const DisplayModeList& list);

// The entry texts of ListedModes, in the same order.
std::vector<std::string> DisplayModeEntries(const DisplayModeList& list);

}  // namespace mwp
