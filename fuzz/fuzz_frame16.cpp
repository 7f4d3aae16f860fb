// Reads arbitrary bytes as a .frm16 record, decodes every layer, dumps it and
// writes it back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/Frame16.h"

namespace {
void CountPixel(int32_t, int32_t, uint32_t, uint32_t) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mwp::Frame16 image;
  if (!mwp::ReadFrame16FromBytes(std::vector<uint8_t>(data, data + size), image).ok()) return 0;
  for (uint32_t layer = 0; layer < 6; ++layer) image.ForEachPixel(layer, 0, 0, CountPixel, 0);

  // A record that reads must write back exactly the bytes it was read from.
  char* written = nullptr;
  size_t writtenSize = 0;
  FILE* out = open_memstream(&written, &writtenSize);
  if (out == nullptr) return 0;
  bool ok = image.WriteHeader(out).ok() && image.WriteLayers(out).ok();
  std::fclose(out);
  if (ok && (writtenSize > size || std::memcmp(written, data, writtenSize) != 0)) {
    __builtin_trap();
  }
  std::free(written);

  FILE* devNull = std::fopen("/dev/null", "w");
  if (devNull != nullptr) {
    FILE* saved = stdout;
    stdout = devNull;
    image.Print();
    stdout = saved;
    std::fclose(devNull);
  }
  return 0;
}
