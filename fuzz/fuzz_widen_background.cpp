// Widens arbitrary bytes as a main-menu background; the first four bytes pick
// the target size.

#include <cstdint>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/Frame16.h"
#include "formats/Seq16.h"
#include "widen/BackgroundWidener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t targetWidth = 801 + (mwp::LoadLE16(data) % 1200);
  int32_t targetHeight = 1 + (mwp::LoadLE16(data + 2) % 1000);
  std::vector<uint8_t> source(data + 4, data + size);
  std::vector<uint8_t> out;
  const mwp::WidenResult result = mwp::WidenBackground(source, {targetWidth, targetHeight}, out);
  if (result.outcome == mwp::WidenOutcome::kWritten) {
    // What the widening writes must read back as a background of the new size.
    mwp::Seq16Header header;
    mwp::Frame16 widened;
    if (!mwp::ReadSeq16FromBytes(out.data(), out.size(), header, widened).ok()) __builtin_trap();
    if (widened.W != targetWidth || widened.H != targetHeight) __builtin_trap();
    if (header.ScreenWidth() != targetWidth || header.ScreenHeight() != targetHeight) {
      __builtin_trap();
    }
  }
  return 0;
}
