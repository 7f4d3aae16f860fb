/*
 * Checks WidenBackground on sources built in memory: a 95-byte sequence header followed by an
 * encoded picture. The helpers build the source and, separately, the file expected after the
 * picture has been centred in a larger screen with borders of value 0. Some tests compare whole
 * files byte by byte, others decode the pixels or read single header fields. The remaining ones
 * cover the outcomes in which no widened picture is made: not needed, unsupported type, copied
 * unchanged and failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidenTestSupport.h"
#include "widen/BackgroundWidener.h"

namespace mwp {
namespace {

using widen_testing::Bytes;
using widen_testing::Cat;
using widen_testing::Decode;
using widen_testing::Encode;
using widen_testing::LayerOfRows;
using widen_testing::Load32;
using widen_testing::Picture;
using widen_testing::Repeat;
using widen_testing::Skip;
using widen_testing::TestImage;

// The picture's record starts right after these bytes, so the tests that decode or read the record
// add this to their offsets.
constexpr size_t kSequenceHeaderBytes = 95;

// A sequence header whose bytes all differ from their neighbours, with the
// picture at (10, 20) on an 800 x 600 screen.
Bytes SequenceHeader() {
  Bytes header(kSequenceHeaderBytes);
  for (size_t i = 0; i < header.size(); ++i) header[i] = static_cast<uint8_t>(3 * i + 1);
  // Stores four bytes, lowest first: 800 is 0x320 and becomes 20 03 00 00.
  auto store = [&](size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) header[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  // The position takes bytes 29 to 36 and the screen size bytes 86 to 93, which leaves byte 94,
  // the last one, with its pattern value.
  store(29, 10);
  store(33, 20);
  store(86, 800);
  store(90, 600);
  return header;
}

// Row layouts of an 800 x 600 painted background. Layer 3 rows begin with a
// one-pixel skip, as the game's backgrounds do.
Bytes PaintedRow() { return Cat({{0x3F, 0x11, 0x11, 0x42, 0x01, 0x22, 0x02, 0x22}, Skip(735)}); }
// The skip of one pixel is kept as a run of its own, 1 + 799 = 800, because the test at the top
// edge expects exactly this run to be replaced.
Bytes Layer3Row() { return Cat({{0x81}, Skip(799)}); }

std::vector<Bytes> Layer3Rows() { return std::vector<Bytes>(600, Layer3Row()); }
std::vector<Bytes> PaintedRows() { return std::vector<Bytes>(600, PaintedRow()); }

TestImage PaintedBackground() {
  TestImage image;
  image.w = 800;
  image.h = 600;
  image.layers[3] = LayerOfRows(Layer3Rows());
  image.layers[4] = LayerOfRows(PaintedRows());
  return image;
}

// A border of n pixels of value 0 in runs of at most 63.
Bytes Border(int n) {
  // Border(0) is empty, and a multiple of 63 gets no run for the remainder, so no run of length 0
  // is ever written. That lets a layout have no border on a side.
  Bytes out = Repeat({0x3F, 0x00, 0x00}, n / 63);
  if (n % 63 != 0) out.insert(out.end(), {static_cast<uint8_t>(n % 63), 0x00, 0x00});
  return out;
}

// The sizes of the new picture and its four borders. The borders and the old picture must add up
// to the new size, as in 240 + 800 + 240 = 1280 and 60 + 600 + 60 = 720; Rebuilt does not check
// this.
struct Layout {
  int32_t width, height, left, right, top, bottom;
};

// The rebuilt layer: border rows, and each old row between its side borders.
widen_testing::TestLayer Rebuilt(const std::vector<Bytes>& oldRows, const Layout& layout) {
  // A top of 0 gives no border rows, so the first old row becomes row 0 of the result.
  std::vector<Bytes> rows(static_cast<size_t>(layout.top), Border(layout.width));
  for (const Bytes& row : oldRows)
    rows.push_back(Cat({Border(layout.left), row, Border(layout.right)}));
  for (int32_t i = 0; i < layout.bottom; ++i) rows.push_back(Border(layout.width));
  return LayerOfRows(rows);
}

// Takes the border widths, not the final position: they are added to the old (10, 20), so borders
// of 240 and 60 store 250 and 80. The other bytes keep their pattern, so a comparison of whole
// files also shows a stray write into the header.
Bytes HeaderWith(int32_t left, int32_t top, int32_t width, int32_t height) {
  Bytes header = SequenceHeader();
  auto store = [&](size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) header[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  store(29, static_cast<uint32_t>(10 + left));
  store(33, static_cast<uint32_t>(20 + top));
  store(86, static_cast<uint32_t>(width));
  store(90, static_cast<uint32_t>(height));
  return header;
}

// An even split: (1280 - 800) / 2 = 240 pixels at each side and (720 - 600) / 2 = 60 rows above
// and below.
TEST(BackgroundWidenerTest, BordersOf1280x720AroundAn800x600Picture) {
  const TestImage image = PaintedBackground();
  Bytes out;
  const WidenResult result =
      WidenBackground(Cat({SequenceHeader(), Encode(image)}), {1280, 720}, out);
  ASSERT_EQ(result.outcome, WidenOutcome::kWritten);

  // A full border row is twenty runs of 63 and one of 20; a side border three
  // of 63 and one of 51.
  const Bytes fullRow = Cat({Repeat({0x3F, 0x00, 0x00}, 20), {0x14, 0x00, 0x00}});
  const Bytes side = Cat({Repeat({0x3F, 0x00, 0x00}, 3), {0x33, 0x00, 0x00}});
  // Border is held against bytes spelled out by hand before the expected layers are built with it,
  // so that a mistake in the helper shows here.
  ASSERT_EQ(Border(1280), fullRow);
  ASSERT_EQ(Border(240), side);
  const Layout layout{1280, 720, 240, 240, 60, 60};
  TestImage expected;
  expected.w = 1280;
  expected.h = 720;
  // With a top border the first run of layer 3 stays as it is.
  expected.layers[3] = Rebuilt(Layer3Rows(), layout);
  expected.layers[4] = Rebuilt(PaintedRows(), layout);
  EXPECT_EQ(out, Cat({HeaderWith(240, 60, 1280, 720), Encode(expected)}));
  EXPECT_TRUE(result.failure.ok());
  EXPECT_TRUE(result.logLines.empty());
}

// The spare 481 columns split into 240 and 241, and the single spare row goes below, so the top
// border is 0.
TEST(BackgroundWidenerTest, OddDifferencesGoToTheRightAndBottomAndLayer3IsMarkedAtTheTopEdge) {
  const TestImage image = PaintedBackground();
  Bytes out;
  ASSERT_EQ(WidenBackground(Cat({SequenceHeader(), Encode(image)}), {1281, 601}, out).outcome,
            WidenOutcome::kWritten);

  const Layout layout{1281, 601, 240, 241, 0, 1};
  ASSERT_EQ(Border(241), Cat({Repeat({0x3F, 0x00, 0x00}, 3), {0x34, 0x00, 0x00}}));
  // Row 0 of layer 3 begins at the top edge: its first run gives way to 01 01 02.
  std::vector<Bytes> layer3Rows = Layer3Rows();
  // The replacement covers one pixel like the 81 it stands for, so the row is still 800 pixels
  // long. The left border goes in front of it as in the other rows.
  layer3Rows[0] = Cat({{0x01, 0x01, 0x02}, Skip(799)});
  TestImage expected;
  expected.w = 1281;
  expected.h = 601;
  expected.layers[3] = Rebuilt(layer3Rows, layout);
  expected.layers[4] = Rebuilt(PaintedRows(), layout);
  EXPECT_EQ(out, Cat({HeaderWith(240, 0, 1281, 601), Encode(expected)}));
}

TEST(BackgroundWidenerTest, SequenceHeaderChangesOnlyItsFourFields) {
  TestImage image;
  image.w = 4;
  image.h = 1;
  image.layers[4] = LayerOfRows({Skip(4)});
  Bytes out;
  ASSERT_EQ(WidenBackground(Cat({SequenceHeader(), Encode(image)}), {1024, 768}, out).outcome,
            WidenOutcome::kWritten);
  ASSERT_GE(out.size(), kSequenceHeaderBytes);
  const Bytes before = SequenceHeader();
  // The picture is 4 by 1, so the borders are (1024 - 4) / 2 = 510 and (768 - 1) / 2 = 383, the
  // latter rounded down.
  EXPECT_EQ(Load32(out, 29), 10u + 510u);
  EXPECT_EQ(Load32(out, 33), 20u + 383u);
  EXPECT_EQ(Load32(out, 86), 1024u);
  EXPECT_EQ(Load32(out, 90), 768u);
  for (size_t i = 0; i < kSequenceHeaderBytes; ++i) {
    const bool changed = (i >= 29 && i < 37) || (i >= 86 && i < 94);
    if (!changed) {
      EXPECT_EQ(out[i], before[i]) << "byte " << i;
    }
  }
  // Only slot 4 was present; the rebuilt record keeps the other slots empty.
  for (size_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(Load32(out, kSequenceHeaderBytes + 16 + 4 * slot), 0u) << "slot " << slot;
  }
}

TEST(BackgroundWidenerTest, PixelsAreThePictureAtTheBorderOffsetWithZerosAround) {
  TestImage image;
  image.w = 7;
  image.h = 3;
  // Rows of 7 pixels that mix the kinds of run: a fill of 3 and 4 literal pixels, a skip of 2 and
  // 5 literal pixels, then 7 literal pixels.
  image.layers[4] = LayerOfRows({
      {0x03, 0x34, 0x12, 0x44, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00},
      {0x82, 0x45, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09, 0x00},
      {0x47, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x0E, 0x00, 0x0F, 0x00, 0x10, 0x00},
  });
  const Bytes source = Cat({SequenceHeader(), Encode(image)});
  Bytes out;
  ASSERT_EQ(WidenBackground(source, {1024, 768}, out).outcome, WidenOutcome::kWritten);

  const Picture before = Decode(source, 4, kSequenceHeaderBytes);
  const Picture after = Decode(out, 4, kSequenceHeaderBytes);
  ASSERT_EQ(after.w, 1024);
  ASSERT_EQ(after.h, 768);
  EXPECT_EQ(after.strayPixels, 0);
  // Rounded down to 508 and 382, so the odd column and row fall to the right and the bottom.
  const int32_t left = (1024 - 7) / 2;
  const int32_t top = (768 - 3) / 2;
  for (int32_t y = 0; y < after.h; ++y) {
    for (int32_t x = 0; x < after.w; ++x) {
      const bool inPicture = x >= left && x < left + 7 && y >= top && y < top + 3;
      const uint32_t expected = inPicture ? before.at(x - left, y - top) : 0;
      ASSERT_EQ(after.at(x, y), expected) << "x " << x << ", y " << y;
    }
  }
}

// Width alone decides: a height of 1080 would leave room for borders above and below, yet the
// result is the same as for 600. The output starts with two bytes in it, which shows that it is
// emptied.
TEST(BackgroundWidenerTest, NothingIsDoneAtAWidthOf800WhateverTheHeight) {
  for (int32_t height : {600, 1080}) {
    // Not even a damaged source is looked at.
    Bytes out = {7, 7};
    const WidenResult result = WidenBackground(Bytes{1, 2}, {800, height}, out);
    EXPECT_EQ(result.outcome, WidenOutcome::kNotNeeded);
    EXPECT_TRUE(result.failure.ok());
    EXPECT_TRUE(out.empty());
  }
}

TEST(BackgroundWidenerTest, OtherTypesAreLeftUnwrittenForTheRunToReport) {
  TestImage image;
  image.type = 64;
  Bytes out;
  const WidenResult result =
      WidenBackground(Cat({SequenceHeader(), Encode(image)}), {1024, 768}, out);
  EXPECT_EQ(result.outcome, WidenOutcome::kUnsupportedType);
  // An unsupported type is told by the outcome alone; the failure status stays ok.
  EXPECT_TRUE(result.failure.ok());
  EXPECT_TRUE(out.empty());
}

TEST(BackgroundWidenerTest, PictureLargerThanTheScreenIsCopiedUnchanged) {
  struct Case {
    uint16_t w, h;
    int32_t targetWidth, targetHeight;
  };
  // One dimension that is too large is enough: 1100 exceeds the width of 1024 though 600 rows
  // would fit, and 800 rows exceed 768 though the width would fit.
  for (const Case& c : {Case{1100, 600, 1024, 768}, Case{800, 800, 1024, 768}}) {
    TestImage image;
    image.w = c.w;
    image.h = c.h;
    image.layers[4] = LayerOfRows(std::vector<Bytes>(c.h, Skip(c.w)));
    const Bytes contents = Cat({SequenceHeader(), Encode(image)});
    Bytes out;
    const WidenResult result = WidenBackground(contents, {c.targetWidth, c.targetHeight}, out,
                                               "Backup/Background 01.seq16");
    EXPECT_EQ(result.outcome, WidenOutcome::kCopiedUnchanged);
    EXPECT_EQ(out, contents);
    ASSERT_EQ(result.logLines.size(), 1u);
    EXPECT_NE(result.logLines[0].find("Backup/Background 01.seq16"), std::string::npos)
        << result.logLines[0];
  }
}

TEST(BackgroundWidenerTest, DamagedSourcesFailWithoutOutput) {
  // The row covers 2 of its 4 pixels, so reading it to the full width leaves the layer's data. The
  // copy below mends the row and serves as the intact file from which the cut one is made.
  TestImage shortRow;
  shortRow.w = 4;
  shortRow.h = 1;
  shortRow.layers[4] = LayerOfRows({Skip(2)});
  TestImage fullRow = shortRow;
  fullRow.layers[4] = LayerOfRows({Skip(4)});
  const Bytes whole = Cat({SequenceHeader(), Encode(fullRow)});
  struct Case {
    const char* name;
    Bytes source;
    const char* reason;
  };
  // The header case is one byte short of the 95 needed. An empty source gets the wording for a
  // damaged image instead of the one about the header, so the two reasons are not interchangeable.
  const Case cases[] = {
      {"empty", {}, "damaged image"},
      {"header cut", Bytes(94, 0), "sequence header"},
      {"picture cut", Bytes(whole.begin(), whole.end() - 6), "damaged image"},
      {"row runs past its block", Cat({SequenceHeader(), Encode(shortRow)}),
       "row 0 of layer 4 runs past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    const WidenResult result = WidenBackground(c.source, {1024, 768}, out);
    EXPECT_EQ(result.outcome, WidenOutcome::kFailed);
    EXPECT_NE(result.failure.message().find(c.reason), std::string::npos)
        << result.failure.message();
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace mwp
