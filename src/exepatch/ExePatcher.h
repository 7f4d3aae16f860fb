#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "exepatch/ExeImage.h"

namespace mwp {

// Opens the executable by path read-write (never created or truncated), refuses
// a file shorter than kExpectedMinimumExecutableSize before writing anything,
// applies the value table, writes the hand-coded patches, forces the data to
// disk and closes the file.
Status PatchExecutable(const std::string& path, int32_t width, int32_t height, bool fullscreen);

// The same on the executable's bytes in memory, `name` naming it in errors:
// the bytes that a run has read and proved are patched, then written once.
Status PatchExecutableBytes(std::vector<uint8_t>& bytes, const std::string& name, int32_t width,
                            int32_t height, bool fullscreen);

}  // namespace mwp
