/*
 * Returns the number that getpid gives, widened to 64 bits.
 */
#include <unistd.h>

#include "platform/ProcessId.h"

namespace mwp {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(::getpid()); }

}  // namespace mwp
