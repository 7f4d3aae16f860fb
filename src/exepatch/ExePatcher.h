#pragma once

#include <cstdint>
#include <string>

#include "base/Status.h"

namespace mwp {

// The farthest byte that the value table writes ends here (row 0 writes four
// bytes at 0x318780); a shorter file is not the executable the tables belong to.
constexpr uint64_t kExpectedMinimumExecutableSize = 0x318784;

// Opens the executable by path read-write (never created or truncated), refuses
// a file shorter than kExpectedMinimumExecutableSize before writing anything,
// applies the value table, writes the hand-coded patches, forces the data to
// disk and closes the file.
Status PatchExecutable(const std::string& path, int32_t width, int32_t height, bool fullscreen);

}  // namespace mwp
