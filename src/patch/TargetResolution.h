#pragma once

#include <cstdint>
#include <string>

namespace mwp {

// The chosen screen size, parsed from a list entry such as "1280x720".
struct TargetResolution {
  int32_t width = 0;
  int32_t height = 0;
};

// Splits the entry at "x" and reads each of the first two pieces as a signed
// decimal number; a piece without leading digits, or one that overflows, gives
// 0. Returns false when the entry has fewer than two pieces.
bool ParseTargetResolution(const std::string& entry, TargetResolution& resolution);

}  // namespace mwp
