#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "exepatch/ExeImage.h"
#include "formats/GameScreen.h"

namespace mwp {

// Opens the executable by path read-write (never created or truncated), refuses
// a file shorter than kExpectedMinimumExecutableSize before writing anything,
// applies the value table, writes the hand-coded patches, forces the data to
// disk and closes the file.
Status PatchExecutable(const std::string& path, TargetResolution target, bool fullscreen);

// The same on the executable's bytes in memory, `name` naming it in errors:
// the bytes that a run has read and proved are patched, then written once.
Status PatchExecutableBytes(std::vector<uint8_t>& bytes, const std::string& name,
                            TargetResolution target, bool fullscreen);

}  // namespace mwp
