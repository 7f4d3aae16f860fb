// Widens arbitrary bytes as a HUD text window image; the first two bytes pick
// the target width.

#include <cstdint>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/Frame16.h"
#include "widen/HudImageWidener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t targetWidth = 801 + (mwp::LoadLE16(data) % 2000);
  std::vector<uint8_t> source(data + 2, data + size);
  std::vector<uint8_t> out;
  if (mwp::WidenHudImage(source, targetWidth, out).outcome == mwp::WidenOutcome::kWritten) {
    // What the widening writes must read back as an image of the new width.
    mwp::Frame16 widened;
    if (!mwp::ReadFrame16FromBytes(out, widened).ok()) __builtin_trap();
    if (widened.W != static_cast<uint16_t>(targetWidth - 400)) __builtin_trap();
  }
  return 0;
}
