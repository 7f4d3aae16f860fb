#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/GameScreen.h"
#include "widen/WidenOutcome.h"

namespace mwp {

// Rebuilds a main-menu background (.seq16, see formats/Seq16.h: a sequence
// header and a run-coded Frame16 of Type 68) to exactly the target's size: the picture stays
// unscaled in the middle and a border of fill value 0 surrounds it; an odd difference gives the
// right or bottom border the extra pixel. The picture's runs are copied unchanged. In the sequence
// header the picture's left and top edge grow by the left and top border, the screen width and
// height become the target's; every other byte stays.
//
// The source is the .seq16 file's bytes; `out` receives the new file's bytes
// for kWritten and kCopiedUnchanged, and is left empty otherwise. The failure
// and the log lines (see WidenResult) name the background `name`; nothing is shown
// and no file is touched: the run writes `out` and tells the user.
//
// - targetWidth 800 or less: kNotNeeded, whatever the height.
// - Another Type: kUnsupportedType, for which the run shows its message (patch/RunMessages.h).
// - A picture larger than the target in either direction: `out` is the source
//   as it is, and a log line names the background (kCopiedUnchanged).
// - A damaged source: a failure naming the background (kFailed).
WidenResult WidenBackground(const std::vector<uint8_t>& source, TargetResolution target,
                            std::vector<uint8_t>& out, const std::string& name = "background");

}  // namespace mwp
