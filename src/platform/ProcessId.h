#pragma once

#include <cstdint>

namespace mwp {

// The system's number for this process, unique among the processes running
// at the same moment: what tells apart two runs that write at once.
uint64_t CurrentProcessId();

}  // namespace mwp
