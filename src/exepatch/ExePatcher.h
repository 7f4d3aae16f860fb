#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "exepatch/ExeImage.h"
#include "formats/GameScreen.h"

namespace mwp {

// Patches the executable's bytes in memory, `name` naming it in errors: the
// bytes that a run has read and proved are patched, then written once. Refuses
// bytes fewer than kExpectedMinimumExecutableSize before changing any, then
// applies the value table and writes the hand-coded patches.
Status PatchExecutableBytes(std::vector<uint8_t>& bytes, const std::string& name,
                            TargetResolution target, bool fullscreen);

}  // namespace mwp
