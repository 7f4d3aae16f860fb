#pragma once

// The dialog's edge: the selected list entry (as DisplayModeText writes it,
// "1280x720") read as the size it names.

#include <string>

#include "formats/GameScreen.h"

namespace mwp {

// Splits the entry at "x" and reads each of the first two pieces as a signed
// decimal number; a piece without leading digits, or one that overflows, gives
// 0. Returns false when the entry has fewer than two pieces.
bool ParseTargetResolution(const std::string& entry, TargetResolution& resolution);

}  // namespace mwp
