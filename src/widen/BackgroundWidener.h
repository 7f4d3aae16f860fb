#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "formats/GameScreen.h"
#include "widen/WidenOutcome.h"

namespace mwp {

class AtomicFileWriter;

// Rebuilds a main-menu background (.seq16, see formats/Seq16.h: a sequence
// header and a run-coded Frame16 of Type 68) to exactly the target's size: the picture stays
// unscaled in the middle and a border of fill value 0 surrounds it; an odd difference gives the
// right or bottom border the extra pixel. The picture's runs are copied unchanged. In the sequence
// header the picture's left and top edge grow by the left and top border, the screen width and
// height become the target's; every other byte stays.
//
// - targetWidth 800 or less: kNotNeeded, no file is opened.
// - Another Type: "Error! Unsupported hud frm16 type!" is shown, nothing is
//   written (kUnsupportedType).
// - A picture larger than the target in either direction: the source is
//   written to the destination as it is, and a log line names the file
//   (kCopiedUnchanged).
// - Unreadable or damaged source, or unwritable destination: shown naming the
//   file (kFailed); the destination keeps its previous content.
// The same into `destination`, which this opens and finishes but leaves to the
// caller to publish, so that a run can complete every new file before it
// replaces any. Outcomes that write nothing leave it unopened.
WidenOutcome WidenBackground(const std::string& source, AtomicFileWriter& destination,
                             TargetResolution target, RunReporter& reporter);

WidenOutcome WidenBackground(const std::string& source, const std::string& destination,
                             TargetResolution target, RunReporter& reporter);

// The same on the bytes of a .seq16 file, without touching any file. `out`
// receives the new file content for kWritten and kCopiedUnchanged and is left
// empty otherwise. Messages and log lines name the image `name`.
WidenOutcome WidenBackgroundBytes(const std::vector<uint8_t>& source, TargetResolution target,
                                  std::vector<uint8_t>& out, RunReporter& reporter,
                                  const std::string& name = "background");

}  // namespace mwp
