// glibc implementation of Memory.h.

#include <malloc.h>

#include "platform/Memory.h"

namespace mwp {

void KeepFreedMemoryForReuse() {
  // Blocks up to this size come from the heap and go back to it when freed,
  // rather than being mapped and unmapped one by one.
  constexpr int kLargestReusedBlock = 64 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestReusedBlock);
  mallopt(M_TRIM_THRESHOLD, 2 * kLargestReusedBlock);
}

}  // namespace mwp
