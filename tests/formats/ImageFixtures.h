#pragma once

// Small builders for image files and records used by the formats tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "formats/Frame16.h"
#include "support/TestBytes.h"

namespace mwp::testing_images {

using testing_support::Bytes;

using testing_support::Put16;
using testing_support::Put32;
using testing_support::PutBytes;

// The fields of a record header as they go into a file.
struct HeaderFields {
  uint16_t signature = 0x1032;
  int16_t x = 0;
  int16_t y = 0;
  uint16_t w = 0;
  uint16_t h = 0;
  int16_t immediate = 0;
  int16_t type = 0;
  int16_t unknown = 0;
  std::array<uint32_t, 5> sizes = {};
};

inline Bytes HeaderBytes(const HeaderFields& fields) {
  Bytes out;
  Put16(out, fields.signature);
  Put16(out, static_cast<uint16_t>(fields.x));
  Put16(out, static_cast<uint16_t>(fields.y));
  Put16(out, fields.w);
  Put16(out, fields.h);
  Put16(out, static_cast<uint16_t>(fields.immediate));
  Put16(out, static_cast<uint16_t>(fields.type));
  Put16(out, static_cast<uint16_t>(fields.unknown));
  for (uint32_t size : fields.sizes) Put32(out, size);
  return out;
}

// The block of the three-by-two example layer: rows at offsets 4 and 7.
inline Bytes ExampleBlock() {
  return {0x0D, 0x00, 0x00, 0x00, 0x03, 0x00, 0x7C, 0x81, 0x42, 0x1F, 0x00, 0xE0, 0x03};
}

// A whole file with the example layer in slot 0 (run-coded, W 3, H 2).
inline Bytes ExampleFile() {
  HeaderFields fields;
  fields.w = 3;
  fields.h = 2;
  fields.type = 0;
  fields.sizes[0] = 13;
  Bytes out = HeaderBytes(fields);
  Bytes block = ExampleBlock();
  out.insert(out.end(), block.begin(), block.end());
  Put32(out, 4);
  Put32(out, 7);
  return out;
}

// Everything that WriteHeader and WriteLayers put into a file.
inline Bytes WrittenBytes(Frame16& image) {
  Bytes out;
  VectorByteSink sink(out);
  Status status = image.WriteHeader(sink);
  if (status.ok()) status = image.WriteLayers(sink);
  EXPECT_TRUE(status.ok()) << status.message();
  return out;
}

// Sets slot `slot` of `image` to a run-coded layer holding `rows` one after
// another behind the block-size slot, one row-offset entry per row.
inline void SetRunCodedLayer(Frame16& image, int slot, uint16_t w, const std::vector<Bytes>& rows) {
  image.Type = 0;
  image.W = w;
  image.H = static_cast<uint16_t>(rows.size());
  Frame16Layer& layer = image.layers[slot];
  layer.data.assign(4, 0);
  layer.rowOffsets.clear();
  for (const Bytes& row : rows) {
    layer.rowOffsets.push_back(static_cast<int32_t>(layer.data.size()));
    layer.data.insert(layer.data.end(), row.begin(), row.end());
  }
  layer.size = static_cast<uint32_t>(layer.data.size());
}

}  // namespace mwp::testing_images
