// Where glibc's heap is prepared for a run: the blocks of a run start on a
// boundary of a huge page, rather than in the pages before it, which come
// one fault a page.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Memory.h"

namespace mwp {
namespace {

TEST(MemoryGlibcTest, TheFirstBlockOfARunStartsAtAHugePage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator takes the place of glibc's";
#else
  KeepFreedMemoryForReuse();
  // The executable's bytes, the first block a run takes.
  std::vector<uint8_t> executable(size_t{3} << 20);
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  // Past the allocator's header of a block, in the same huge page.
  EXPECT_LT(reinterpret_cast<uintptr_t>(executable.data()) % kHugePage, uintptr_t{4096})
      << static_cast<const void*>(executable.data());
#endif
}

}  // namespace
}  // namespace mwp
