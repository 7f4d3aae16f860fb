#pragma once

// The executable patched in a file, for tests that hold one: the run itself
// patches the bytes it has read (PatchExecutableBytes) and writes them through
// its staged files.

#include <string>

#include "base/Status.h"
#include "formats/GameScreen.h"

namespace mwp::testing_support {

// Opens the executable by path read-write (never created or truncated),
// patches its bytes as a run does, writes them back in place and forces them
// to disk. A file that is not the executable (too short, missing, a folder) is
// refused, naming it, before anything is written.
Status PatchExecutableFile(const std::string& path, TargetResolution target, bool fullscreen);

}  // namespace mwp::testing_support
