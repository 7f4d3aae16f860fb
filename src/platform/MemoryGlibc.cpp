// glibc implementation of Memory.h.

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/Memory.h"

namespace mwp {

namespace {

// A run holds the bytes of every game file it checked at once, about 15 MiB.
// Taken from the system page by page, each first touch of a 4 KiB page costs
// a fault, and on a virtual machine those faults cost more than the work on
// the bytes: the heap is grown once to hold a run and marked for huge pages,
// so that its memory comes 2 MiB a fault where the system allows it.
void BackHeapWithHugePages() {
#ifdef MADV_HUGEPAGE
  // Below the mapping threshold, so that it comes from the heap and goes
  // back to it when freed.
  constexpr size_t kHeapForARun = size_t{30} << 20;
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  void* block = std::malloc(kHeapForARun);
  if (block == nullptr) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(block);
  const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (first + kHeapForARun) & ~(kHugePage - 1);
  // Only advice: where it is not taken, the pages come as before.
  if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(block);
  // The bytes before the first boundary of a huge page can only come page by
  // page: they are taken once, for good, so that the blocks of a run (the
  // executable's first) come from the huge pages after them. Volatile: the
  // block is never used, and the compiler would drop it.
  static void* volatile head = nullptr;
  if (end > start && head == nullptr) head = std::malloc(start - first);
#endif
}

}  // namespace

void KeepFreedMemoryForReuse() {
  // Blocks up to this size (the largest that glibc accepts) come from the
  // heap and go back to it when freed, rather than being mapped and
  // unmapped one by one.
  constexpr int kLargestReusedBlock = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestReusedBlock);
  mallopt(M_TRIM_THRESHOLD, 4 * kLargestReusedBlock);
  BackHeapWithHugePages();
}

}  // namespace mwp
