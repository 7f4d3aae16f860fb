#pragma once

// Fixtures for the widening tests: images built byte by byte and a pixel decoder.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "formats/Frame16.h"
#include "support/TestSupport.h"
#include "widen/WideningSteps.h"

namespace mwp::widen_testing {

using testing_support::Bytes;
using testing_support::Cat;
using testing_support::Load32;
using testing_support::Put16;
using testing_support::Put32;
using testing_support::Repeat;

// Undrawn pixels of `n` columns, in the longest runs there are.
inline Bytes Skip(int n) {
  Bytes out;
  for (; n >= 127; n -= 127) out.push_back(0xFF);
  if (n >= 64) {
    out.push_back(static_cast<uint8_t>(0xC0 + n - 64));
  } else if (n > 0) {
    out.push_back(static_cast<uint8_t>(0x80 + n));
  }
  return out;
}

// One run-coded layer: its rows after the block-size slot, and where each row
// begins counted from the start of the block.
struct TestLayer {
  Bytes runs;
  std::vector<int32_t> offsets;
};

// Rows stored one after another.
inline TestLayer LayerOfRows(const std::vector<Bytes>& rows) {
  TestLayer layer;
  for (const Bytes& row : rows) {
    layer.offsets.push_back(static_cast<int32_t>(4 + layer.runs.size()));
    layer.runs.insert(layer.runs.end(), row.begin(), row.end());
  }
  return layer;
}

// A Frame16 record; slots missing from `layers` are empty.
struct TestImage {
  int16_t type = 68;
  uint16_t w = 0;
  uint16_t h = 0;
  std::map<int, TestLayer> layers;
};

// The record's file bytes. The untouched header fields carry values of their
// own, so that a test sees them pass through.
inline Bytes Encode(const TestImage& image) {
  Bytes out;
  Put16(out, 0x1032);
  Put16(out, 7);
  Put16(out, static_cast<uint16_t>(-3));
  Put16(out, image.w);
  Put16(out, image.h);
  Put16(out, 5);
  Put16(out, static_cast<uint16_t>(image.type));
  Put16(out, 9);
  for (int slot = 0; slot < Frame16::kLayerCount; ++slot) {
    auto found = image.layers.find(slot);
    Put32(out,
          found == image.layers.end() ? 0 : static_cast<uint32_t>(4 + found->second.runs.size()));
  }
  for (const auto& [slot, layer] : image.layers) {
    Put32(out, static_cast<uint32_t>(4 + layer.runs.size()));
    out.insert(out.end(), layer.runs.begin(), layer.runs.end());
    for (int32_t offset : layer.offsets) Put32(out, static_cast<uint32_t>(offset));
  }
  return out;
}

// The pixels of one layer, row after row; kUndrawn where nothing is drawn.
constexpr uint32_t kUndrawn = 0xFFFFFFFF;
struct Picture {
  int32_t w = 0;
  int32_t h = 0;
  std::vector<uint32_t> pixels;
  int strayPixels = 0;  // reported outside w x h
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * w + x)]; }
};

namespace internal {
inline Picture* paintedPicture = nullptr;
inline void Paint(int32_t x, int32_t y, uint32_t colour, uint32_t) {
  Picture& picture = *paintedPicture;
  if (x < 0 || y < 0 || x >= picture.w || y >= picture.h) {
    ++picture.strayPixels;
    return;
  }
  picture.pixels[static_cast<size_t>(y * picture.w + x)] = colour;
}
}  // namespace internal

// Decodes one layer of the record that starts `skip` bytes into `file`.
inline Picture Decode(const Bytes& file, uint32_t layer, size_t skip = 0) {
  Frame16 image;
  Status status = ReadFrame16FromBytes(file.data() + skip, file.size() - skip, image);
  EXPECT_TRUE(status.ok()) << status.message();
  Picture picture;
  picture.w = image.W;
  picture.h = image.H;
  picture.pixels.assign(static_cast<size_t>(picture.w) * picture.h, kUndrawn);
  internal::paintedPicture = &picture;
  image.ForEachPixel(layer, 0, 0, internal::Paint, 0);
  internal::paintedPicture = nullptr;
  return picture;
}

}  // namespace mwp::widen_testing
