#pragma once

// The steps that the HUD image and the background widening share: checking
// the source, building the new record, handing back the whole new file or
// nothing, and wording a failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "formats/Frame16.h"
#include "widen/WidenOutcome.h"

namespace mwp {

// The header holds a width and a height in 16 bits each.
constexpr int32_t kLargestImageSide = 0xFFFF;

// Appends the record as WriteHeader and WriteLayers write it.
Status AppendFrame16(Frame16& image, std::vector<uint8_t>& out);

// Records in `result` that the widening of `name` failed, as "Can't widen
// <name>: <reason>" of the reason's kind, and gives kFailed.
WidenOutcome FailWidening(const std::string& name, const Status& status, WidenResult& result);

// An empty source fails before any reading: the file is empty.
Status CheckSourceNotEmpty(const std::vector<uint8_t>& source);

// What a widening builds: for kWritten the new file is `prefix` followed by
// `image`; for kCopiedUnchanged it is the source as it is.
struct WidenedImage {
  std::vector<uint8_t> prefix;
  Frame16 image;
};

// Puts the new file that `result.outcome` calls for into `out` (left empty
// for outcomes that write nothing); a record that can't be written turns the
// result into a failure.
void TakeNewFile(const std::string& name, const std::vector<uint8_t>& source, WidenedImage& widened,
                 WidenResult& result, std::vector<uint8_t>& out);

}  // namespace mwp
