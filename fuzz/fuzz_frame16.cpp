// Reads arbitrary bytes as a .frm16 record, decodes every layer, dumps it and
// writes it back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/ByteStream.h"
#include "formats/Frame16.h"

namespace {
void CountPixel(int32_t, int32_t, uint32_t, uint32_t) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mwp::Frame16 image;
  if (!mwp::ReadFrame16FromBytes(data, size, image).ok()) return 0;
  for (uint32_t layer = 0; layer < 6; ++layer) image.ForEachPixel(layer, 0, 0, CountPixel, 0);

  // A record that reads must write back exactly the bytes it was read from.
  std::vector<uint8_t> written;
  mwp::VectorByteSink sink(written);
  bool ok = image.WriteHeader(sink).ok() && image.WriteLayers(sink).ok();
  if (ok && (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0)) {
    __builtin_trap();
  }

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
