#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "widen/WidenOutcome.h"

namespace mwp {

class AtomicFileWriter;

// Rebuilds a HUD text window image (a run-coded Frame16 of Type 68) for a
// screen `targetWidth` pixels wide. The image becomes targetWidth - 400 pixels
// wide: every row keeps its columns 0 to 351, repeats the pixel of column 351 as
// often as the image grows, and goes on with its old columns from 352 on. Layer
// 3 carries one companion byte per colour that layer 4 stores and is rewritten
// in step with it. The rows are rebuilt from their runs; no pixel is decoded.
//
// - targetWidth 800 or less: kNotNeeded, no file is opened.
// - Another Type: "Error! Unsupported hud frm16 type!" is shown, nothing is
//   written (kUnsupportedType).
// - An image already at least that wide: the source is written to the
//   destination as it is, and a log line names the file (kCopiedUnchanged).
// - A row that starts in the old block before the previous row ended gets the
//   log line "Line <row>: in previous line we used too many pixels!!!".
// - Unreadable or damaged source, or unwritable destination: shown naming the
//   file (kFailed); the destination keeps its previous content, since the new
//   one is written under a temporary name and renamed into place.
// The same into `destination`, which this opens and finishes but leaves to the
// caller to publish, so that a run can complete every new file before it
// replaces any. Outcomes that write nothing leave it unopened.
WidenOutcome WidenHudImage(const std::string& source, AtomicFileWriter& destination,
                           int32_t targetWidth, RunReporter& reporter);

WidenOutcome WidenHudImage(const std::string& source, const std::string& destination,
                           int32_t targetWidth, RunReporter& reporter);

// The same on the bytes of a .frm16 file, without touching any file. `out`
// receives the new file content for kWritten and kCopiedUnchanged and is left
// empty otherwise. Messages and log lines name the image `name`.
WidenOutcome WidenHudImageBytes(const std::vector<uint8_t>& source, int32_t targetWidth,
                                std::vector<uint8_t>& out, RunReporter& reporter,
                                const std::string& name = "HUD image");

}  // namespace mwp
