#pragma once

// A synthetic but well-formed game folder holding every file that a patch run
// touches. The images are run-coded like the game's: fills, literals, skips
// and long skips, with a HUD image's layer 3 carrying one companion byte for
// each colour of its layer 4. The executable is a stand-in of pseudo-random
// bytes behind the headers of a 32-bit Windows program. The same folder comes
// out on every call and every system.

#include <string>

#include "base/Status.h"

namespace mwp {

// Writes the folder `folder` (created when missing). `full` makes backgrounds
// of 800 x 600, the game's size; without it they are small so that tests run
// quickly.
Status MakeSampleGame(const std::string& folder, bool full);

}  // namespace mwp
