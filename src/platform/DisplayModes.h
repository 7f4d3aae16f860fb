#pragma once

// The display modes that the machine's display system offers, asked of the
// operating system in one place so that the rest of the tool stays portable.

#include <cstdint>
#include <vector>

#include "platform/Status.h"

namespace mwp {

// One display mode as the display system reports it.
struct ReportedDisplayMode {
  int32_t width;
  int32_t height;
  uint32_t bitsPerPixel;
};

// Appends the display modes of the default screen to `modes`, in a stable
// order. Fails, having appended nothing, when there is no display system to
// ask or when it cannot report modes; the message says which, so that an
// empty list can be told apart from a machine without modes.
Status EnumerateDisplayModes(std::vector<ReportedDisplayMode>& modes);

}  // namespace mwp
