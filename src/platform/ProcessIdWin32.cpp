/*
 * Returns the Win32 process number, a 32-bit DWORD widened without loss.
 */
#include <windows.h>

#include "platform/ProcessId.h"

namespace mwp {

uint64_t CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace mwp
