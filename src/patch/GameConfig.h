#pragma once

// Stores the chosen screen size in the game's configuration file, so that the
// game starts in the mode its patched executable expects.

#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace mwp {

// Sets "Screen Width" and "Screen Height" of section "Options" in the game
// folder's configuration file to the decimal text of `width` and `height`,
// creating the file, section or keys when missing and keeping all its other
// content. A read-only mark on the file is cleared first and not set again.
// `gameFolder` ends in a separator. An error names the file and the reason.
Status UpdateGameConfig(const std::string& gameFolder, int32_t width, int32_t height);

}  // namespace mwp
