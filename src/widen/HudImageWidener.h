#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widen/WidenOutcome.h"

namespace mwp {

// The width of a HUD text window on a screen `screenWidth` pixels wide: the
// HUD leaves 400 pixels of the screen's width to the rest of the interface.
// The game's own windows, for its 800 pixels, are 400 wide.
constexpr int32_t HudTextWindowWidth(int32_t screenWidth) { return screenWidth - 400; }

// Rebuilds a HUD text window image (a run-coded Frame16 of Type 68) for a
// screen `targetWidth` pixels wide. The image becomes targetWidth - 400 pixels
// wide: every row keeps its columns 0 to 351, repeats the pixel of column 351 as
// often as the image grows, and goes on with its old columns from 352 on. Layer
// 3 carries one companion byte per colour that layer 4 stores and is rewritten
// in step with it. The rows are rebuilt from their runs; no pixel is decoded.
//
// The source is the .frm16 file's bytes; `out` receives the new file's bytes
// for kWritten and kCopiedUnchanged, and is left empty otherwise. The failure
// and the log lines (see WidenResult) name the image `name`; nothing is shown
// and no file is touched: the run writes `out` and tells the user.
//
// - targetWidth 800 or less: kNotNeeded.
// - Another Type: kUnsupportedType, for which the run shows its message (patch/RunMessages.h).
// - An image already at least that wide: `out` is the source as it is, and a
//   log line names the image (kCopiedUnchanged).
// - A row that starts in the old block before the previous row ended gets the
//   log line "Line <row>: in previous line we used too many pixels!!!".
// - A damaged source: a failure naming the image (kFailed).
WidenResult WidenHudImage(const std::vector<uint8_t>& source, int32_t targetWidth,
                          std::vector<uint8_t>& out, const std::string& name = "HUD image");

}  // namespace mwp
