#pragma once

// The screen size as the command line takes it: WIDTHxHEIGHT in decimal,
// within the sizes that the dialog's list would offer.

#include <string>

#include "formats/GameScreen.h"

namespace mwp {

// "1280x720" (or "1280X720") as a size; false for anything else, or for a
// side out of its range.
bool ParseScreenSizeArgument(const std::string& text, TargetResolution& size);

// The ranges of the sides as the usage text gives them:
// "width 800 to 16384, height 600 to 16384".
std::string ScreenSizeLimits();

// The usage error for an argument that is no screen size.
std::string ScreenSizeProblem(const std::string& text);

}  // namespace mwp
