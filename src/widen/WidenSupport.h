#pragma once

// Pieces shared by the HUD image and background widening.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/Frame16.h"
#include "platform/RunReporter.h"
#include "platform/Status.h"
#include "widen/WidenOutcome.h"

namespace mwp {

// At this screen width and below the game's own images fit; nothing is widened.
constexpr int32_t kWidestUnwidenedScreen = 800;
// The only kind of run-coded image that the widening routines rebuild.
constexpr int16_t kWidenedImageType = 68;
// The header holds a width and a height in 16 bits each.
constexpr int32_t kLargestImageSide = 0xFFFF;

constexpr char kUnsupportedTypeMessage[] = "Error! Unsupported hud frm16 type!";

// Appends the record as WriteHeader and WriteLayers write it to a file.
Status AppendFrame16(Frame16& image, std::vector<uint8_t>& out);

// Shows "Can't widen <name>: <reason>" and gives kFailed.
WidenOutcome FailWidening(const std::string& name, const Status& status, RunReporter& reporter);

// Writes the rebuilt record after `out`'s current bytes; kWritten, or kFailed
// shown naming the image with `out` emptied.
WidenOutcome FinishWidening(const std::string& name, Frame16& image, std::vector<uint8_t>& out,
                            RunReporter& reporter);

// Builds the new content of a file from the old one. Returns kWritten or
// kCopiedUnchanged with `out` filled, or another outcome with nothing to write.
using ContentWidener =
    std::function<WidenOutcome(const std::vector<uint8_t>& source, std::vector<uint8_t>& out)>;

// Reads `source` whole, lets `widen` build the new content and writes it over
// `destination` complete or not at all. A source that cannot be read or a
// destination that cannot be written is shown through `reporter` naming the
// file, and gives kFailed; the destination then keeps its previous content.
WidenOutcome WidenFile(const std::string& source, const std::string& destination,
                       RunReporter& reporter, const ContentWidener& widen);

}  // namespace mwp
