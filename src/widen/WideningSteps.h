#pragma once

// The steps that the HUD image and the background widening share: reading
// the source bytes, building the new record, and handing back the whole new
// file or nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "base/Status.h"
#include "formats/ByteStream.h"
#include "formats/Frame16.h"
#include "widen/WidenOutcome.h"

namespace mwp {

// The header holds a width and a height in 16 bits each.
constexpr int32_t kLargestImageSide = 0xFFFF;

constexpr char kUnsupportedTypeMessage[] = "Error! Unsupported hud frm16 type!";

// Appends the record as WriteHeader and WriteLayers write it.
Status AppendFrame16(Frame16& image, std::vector<uint8_t>& out);

// Shows "Can't widen <name>: <reason>" and gives kFailed.
WidenOutcome FailWidening(const std::string& name, const Status& status, RunReporter& reporter);

// What a widening builds: for kWritten the new file is `prefix` followed by
// `image`; for kCopiedUnchanged it is the source as it is.
struct WidenedImage {
  std::vector<uint8_t> prefix;
  Frame16 image;
};

// Builds the widened image from a source standing at the start of a file.
using ContentWidener = std::function<WidenOutcome(ByteSource& source, WidenedImage& widened)>;

// Lets `widen` build the new content from `source` held in memory and puts
// that content into `out`; `out` stays empty for outcomes that write nothing.
WidenOutcome WidenBytes(const std::string& name, const std::vector<uint8_t>& source,
                        std::vector<uint8_t>& out, RunReporter& reporter,
                        const ContentWidener& widen);

}  // namespace mwp
