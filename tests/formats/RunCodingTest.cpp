/*
 * Checks the run coding of Frame16 layers in both directions: decoding through ForEachPixel and
 * DecodeRun, and encoding through WriteFill, WriteSkip, WriteLiteral and LayerBuilder. A control
 * byte holds the run's class in its top two bits and a count of 0 to 63 in the rest; a fill is
 * followed by one 16-bit colour, a literal by one per pixel, and skips by nothing. The decoding
 * tests build a layer in memory or read one, gather the callback's calls in a shared list and
 * compare them in order.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

#include "ImageFixtures.h"
#include "formats/Frame16.h"
#include "formats/RunCoding.h"

namespace mwp {
namespace {

using testing_images::Bytes;
using testing_images::ExampleFile;
using testing_images::SetRunCodedLayer;

// Holds the arguments of one callback call. Equality covers all four fields, so a wrong origin or
// user value fails a test as surely as a wrong colour.
struct Pixel {
  int32_t x;
  int32_t y;
  uint32_t colour;
  uint32_t userValue;
  bool operator==(const Pixel& other) const {
    return std::tie(x, y, colour, userValue) ==
           std::tie(other.x, other.y, other.colour, other.userValue);
  }
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  // Hex stays set on a stream until it is changed, so the switch back to decimal keeps the
  // coordinates of the next pixel readable.
  return out << "(" << p.x << ", " << p.y << ", 0x" << std::hex << p.colour << ", 0x" << p.userValue
             << std::dec << ")";
}

// The callback is a plain function, so the calls are gathered here.
std::vector<Pixel>& Recorded() {
  // The list outlives each test, so it must be emptied before every decode.
  static std::vector<Pixel> pixels;
  return pixels;
}

void Record(int32_t x, int32_t y, uint32_t colour, uint32_t userValue) {
  Recorded().push_back({x, y, colour, userValue});
}

std::vector<Pixel> Decode(Frame16& image, uint32_t layer, int32_t x0 = 0, int32_t y0 = 0,
                          uint32_t userValue = 0) {
  // Clearing first drops the pixels of the previous decode. The return makes a copy, so a result
  // stays valid when Decode is called again.
  Recorded().clear();
  image.ForEachPixel(layer, x0, y0, Record, userValue);
  return Recorded();
}

// A run-coded image of one row in layer 0.
void SetOneRow(Frame16& image, uint16_t w, const Bytes& row) {
  SetRunCodedLayer(image, 0, w, {row});
}

// The runs cover 2 + 3 + 1 = 6 pixels. The skip at x 5 counts towards the width but makes no
// callback, so five pixels are reported.
TEST(RunCodingTest, FillLiteralAndSkipInOneRow) {
  Frame16 image;
  // The trailing fill lies beyond the row's six pixels and must not be drawn.
  SetOneRow(image, 6,
            {0x02, 0x34, 0x12, 0x43, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x81, 0x01, 0xFF, 0xFF});
  EXPECT_EQ(Decode(image, 0), (std::vector<Pixel>{{0, 0, 0x1234, 0},
                                                  {1, 0, 0x1234, 0},
                                                  {2, 0, 0x0001, 0},
                                                  {3, 0, 0x0002, 0},
                                                  {4, 0, 0x0003, 0}}));
}

// 0xE4 is a long skip with count 0x24 = 36, so it covers 36 + 64 = 100 pixels and the fill lands
// at x 100, the last column.
TEST(RunCodingTest, LongSkipCoversCountPlusSixtyFour) {
  Frame16 image;
  SetOneRow(image, 101, {0xE4, 0x01, 0xFF, 0x7F});
  EXPECT_EQ(Decode(image, 0), (std::vector<Pixel>{{100, 0, 0x7FFF, 0}}));
}

// The origin is added to each position. Row 1 begins with a skip of one, so nothing is reported at
// (10, 21).
TEST(RunCodingTest, WholeLayerFromAFileLandsAtTheOrigin) {
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(ExampleFile(), image).ok());
  EXPECT_EQ(Decode(image, 0, 10, 20, 0xDEADBEEF),
            (std::vector<Pixel>{{10, 20, 0x7C00, 0xDEADBEEF},
                                {11, 20, 0x7C00, 0xDEADBEEF},
                                {12, 20, 0x7C00, 0xDEADBEEF},
                                {11, 21, 0x001F, 0xDEADBEEF},
                                {12, 21, 0x03E0, 0xDEADBEEF}}));
}

// The width decides whether another run is started, not where a run is cut. A callback must
// therefore cope with x values beyond the width, here 3 and 4.
TEST(RunCodingTest, RunReachingPastTheWidthIsReportedInFull) {
  Frame16 image;
  SetOneRow(image, 3, {0x05, 0x11, 0x22});
  std::vector<Pixel> expected;
  for (int32_t x = 0; x < 5; ++x) expected.push_back({x, 0, 0x2211, 0});
  EXPECT_EQ(Decode(image, 0), expected);
}

// Runs of count 0 still take up their bytes: a fill of 0 has a colour to step over, a literal of 0
// does not. A run whose bytes do not all fit in the block reports no pixels at all, not even those
// that are there: the last literal needs six colour bytes and has five.
TEST(RunCodingTest, EdgeCasesOfDecoding) {
  struct Case {
    const char* name;
    uint16_t w;
    Bytes row;
    std::vector<Pixel> expected;
  };
  const std::vector<Case> cases = {
      {"fill of 0 takes three bytes", 1, {0x00, 0xAA, 0xBB, 0x41, 0x01, 0x00}, {{0, 0, 0x0001, 0}}},
      {"literal of 0 takes one byte", 1, {0x40, 0x01, 0x34, 0x12}, {{0, 0, 0x1234, 0}}},
      {"skip moves the next pixels", 3, {0x82, 0x01, 0x34, 0x12}, {{2, 0, 0x1234, 0}}},
      {"long skip of 64", 65, {0xC0, 0x01, 0x34, 0x12}, {{64, 0, 0x1234, 0}}},
      {"width 0 draws nothing", 0, {0x01, 0x34, 0x12}, {}},
      {"runs that end before the width stop at the block end",
       10,
       {0x02, 0x34, 0x12},
       {{0, 0, 0x1234, 0}, {1, 0, 0x1234, 0}}},
      {"fill without its colour", 10, {0x81, 0x05, 0x34}, {}},
      {"literal longer than the block", 10, {0x43, 0x01, 0x00, 0x02, 0x00, 0x03}, {}},
  };
  for (const Case& c : cases) {
    Frame16 image;
    SetOneRow(image, c.w, c.row);
    EXPECT_EQ(Decode(image, 0), c.expected) << c.name;
  }
}

// Slots run from 0 to 4, so 5 is the first index out of range, and 0xFFFFFFFF would turn into -1
// if it were treated as signed. A layer without rows still has its four-byte size slot.
TEST(RunCodingTest, NothingToDecode) {
  Frame16 image;
  SetOneRow(image, 3, {0x03, 0x34, 0x12});
  EXPECT_TRUE(Decode(image, 5).empty());
  EXPECT_TRUE(Decode(image, 0xFFFFFFFF).empty());
  EXPECT_TRUE(Decode(image, 1).empty()) << "empty slot";

  Frame16 noRows;
  SetRunCodedLayer(noRows, 2, 3, {});
  EXPECT_EQ(noRows.layers[2].size, 4u);
  EXPECT_TRUE(Decode(noRows, 2).empty());
}

TEST(RunCodingTest, RowsStartAtTheirOwnOffsetAndOriginsMayBeNegative) {
  Frame16 image;
  SetRunCodedLayer(image, 3, 2, {{0x02, 0x01, 0x00}, {0x02, 0x02, 0x00}});
  // Row 0 now starts at byte 7 and row 1 at byte 4, so rows need not be stored in order. Each row
  // ends once its two pixels are covered.
  std::swap(image.layers[3].rowOffsets[0], image.layers[3].rowOffsets[1]);
  EXPECT_EQ(Decode(image, 3, -1, -5, 7),
            (std::vector<Pixel>{{-1, -5, 2, 7}, {0, -5, 2, 7}, {-1, -4, 1, 7}, {0, -4, 1, 7}}));
}

// The image keeps its default type, under which the layer is decoded as raw. Offset 3 counts
// pixels, so row 0 starts at byte 6 and its first colour is 0x103.
TEST(RunCodingTest, RawLayerReportsEveryPixelFromItsRowOffset) {
  Frame16 image;
  image.W = 3;
  image.H = 2;
  Frame16Layer& layer = image.layers[1];
  layer.data = {0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x05, 0x01};
  layer.size = 12;
  // Row 0 shows the second row of pixels, row 1 the first.
  layer.rowOffsets = {3, 0};
  EXPECT_EQ(Decode(image, 1, 100, 200, 1), (std::vector<Pixel>{{100, 200, 0x103, 1},
                                                               {101, 200, 0x104, 1},
                                                               {102, 200, 0x105, 1},
                                                               {100, 201, 0x100, 1},
                                                               {101, 201, 0x101, 1},
                                                               {102, 201, 0x102, 1}}));
}

// The reader refuses such an offset, as 2 + 3 passes the three pixels, so the layer is built in
// memory. The decoder must check for itself and report just the one pixel left.
TEST(RunCodingTest, RawRowBeyondItsBufferStopsAtTheEnd) {
  Frame16 image;
  image.W = 3;
  image.H = 1;
  image.layers[0].data = {0x11, 0x00, 0x22, 0x00, 0x33, 0x00};
  image.layers[0].size = 6;
  image.layers[0].rowOffsets = {2};
  EXPECT_EQ(Decode(image, 0), (std::vector<Pixel>{{0, 0, 0x33, 0}}));
}

TEST(RunCodingTest, DecodeRunReadsClassCountAndLength) {
  struct Case {
    uint8_t control;
    uint8_t runClass;
    int count;
    int pixels;
    size_t totalBytes;
  };
  const std::vector<Case> cases = {
      {0x00, kRunFill, 0, 0, 3},      {0x3F, kRunFill, 63, 63, 3},
      {0x40, kRunLiteral, 0, 0, 1},   {0x43, kRunLiteral, 3, 3, 7},
      {0x81, kRunSkip, 1, 1, 1},      {0xBF, kRunSkip, 63, 63, 1},
      {0xC0, kRunLongSkip, 0, 64, 1}, {0xFF, kRunLongSkip, 63, 127, 1},
  };
  for (const Case& c : cases) {
    // The block has room for the longest run, a literal of 63 with its control byte, so no case
    // can fail for lack of bytes.
    Bytes block(4 + 1 + 2 * 63, 0);
    block[4] = c.control;
    // The qualifier is needed because GoogleTest's Test class has a member called Run, which would
    // be found first inside a test body.
    mwp::Run run;
    ASSERT_TRUE(DecodeRun(block.data(), block.size(), 4, run)) << int{c.control};
    EXPECT_EQ(run.control, c.control);
    EXPECT_EQ(run.runClass, c.runClass) << int{c.control};
    EXPECT_EQ(run.count, c.count) << int{c.control};
    EXPECT_EQ(run.pixels, c.pixels) << int{c.control};
    EXPECT_EQ(run.totalBytes(), c.totalBytes) << int{c.control};
  }
}

// The literal of two takes 1 + 4 bytes and ends exactly at the block's end, so one byte less must
// refuse it. At offset 8 the byte 0x00 is a fill of 0, refused because even an empty fill needs
// its colour.
TEST(RunCodingTest, DecodeRunRefusesRunsThatLeaveTheBlock) {
  const Bytes block = {0, 0, 0, 0, 0x42, 0x01, 0x00, 0x02, 0x00};
  mwp::Run run;
  EXPECT_TRUE(DecodeRun(block.data(), block.size(), 4, run));
  EXPECT_FALSE(DecodeRun(block.data(), block.size() - 1, 4, run));
  EXPECT_FALSE(DecodeRun(block.data(), block.size(), block.size(), run));
  EXPECT_FALSE(DecodeRun(block.data(), block.size(), 8, run)) << "fill missing its colour";
}

TEST(RunCodingTest, CopyRunAndRunColourTakeTheRunAsStored) {
  const Bytes block = {0, 0, 0, 0, 0x42, 0x01, 0x00, 0x02, 0x00, 0x05, 0x34, 0x12};
  mwp::Run literal;
  ASSERT_TRUE(DecodeRun(block.data(), block.size(), 4, literal));
  // The last argument is the pixel's index within the run: it selects a literal's colour but makes
  // no difference to a fill.
  EXPECT_EQ(RunColour(block.data(), 4, literal, 1), 0x0002);
  mwp::Run fill;
  ASSERT_TRUE(DecodeRun(block.data(), block.size(), 9, fill));
  EXPECT_EQ(RunColour(block.data(), 9, fill, 4), 0x1234);

  // The byte already in the array must survive, since CopyRun appends.
  Bytes out = {0xEE};
  CopyRun(block.data(), 4, literal, out);
  CopyRun(block.data(), 9, fill, out);
  EXPECT_EQ(out, (Bytes{0xEE, 0x42, 0x01, 0x00, 0x02, 0x00, 0x05, 0x34, 0x12}));
}

// A run longer than the limit becomes several: 130 pixels at limit 62 give 62 + 62 + 6. The limit
// is held between 1 and 63; a larger count would spill into the class bits, and 0 would make no
// progress. A skip of 70 is written as two short skips, not one long skip.
TEST(RunCodingTest, FillsAndSkipsAreSplitAtTheLimit) {
  struct Case {
    const char* name;
    bool fill;
    int pixels;
    int limit;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"fill of 130", true, 130, 62, {0x3E, 0x34, 0x12, 0x3E, 0x34, 0x12, 0x06, 0x34, 0x12}},
      {"fill at the limit", true, 62, 62, {0x3E, 0x34, 0x12}},
      {"fill of 1", true, 1, 62, {0x01, 0x34, 0x12}},
      {"fill with limit 63", true, 64, 63, {0x3F, 0x34, 0x12, 0x01, 0x34, 0x12}},
      {"skip of 70", false, 70, 62, {0xBE, 0x88}},
      {"skip of 124", false, 124, 62, {0xBE, 0xBE}},
      {"skip of 3 with limit 1", false, 3, 1, {0x81, 0x81, 0x81}},
      {"limit above 63 keeps the class bits", false, 100, 200, {0xBF, 0xA5}},
      {"limit 0 is taken as 1", false, 2, 0, {0x81, 0x81}},
  };
  for (const Case& c : cases) {
    Bytes out;
    int runs =
        c.fill ? WriteFill(out, c.pixels, 0x1234, c.limit) : WriteSkip(out, c.pixels, c.limit);
    EXPECT_EQ(out, c.expected) << c.name;
    // Each fill takes three bytes and each skip one, so the returned number of runs follows from
    // the output's length.
    EXPECT_EQ(static_cast<size_t>(runs), c.expected.size() / (c.fill ? 3 : 1)) << c.name;
  }
}

TEST(RunCodingTest, LiteralsCarryTheirColours) {
  Bytes colours;
  for (int i = 0; i < 70; ++i) testing_images::Put16(colours, static_cast<uint16_t>(0x100 + i));
  Bytes three;
  WriteLiteral(three, colours.data(), 3);
  EXPECT_EQ(three, (Bytes{0x43, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01}));

  Bytes seventy;
  WriteLiteral(seventy, colours.data(), 70);
  // Seventy colours exceed the 63 a literal can hold, so they split into 63 and 7: two control
  // bytes plus 140 colour bytes. The second control byte, 0x47, comes after 1 + 126 bytes.
  ASSERT_EQ(seventy.size(), 2 + 2u * 70);
  EXPECT_EQ(seventy[0], 0x7F);
  EXPECT_EQ(seventy[1 + 2 * 63], 0x47);
  EXPECT_EQ(seventy[2 + 2 * 63], 0x3F);  // low byte of the 64th colour, 0x13F
}

// A row's offset must be taken before its runs are written. It starts at 4, behind the size slot,
// and the three-byte fill moves it to 7. TakeBlock sets the layer size through its argument but
// leaves the slot zero; the writer fills that in.
TEST(RunCodingTest, LayerBuilderRecordsRowsAndHandsOverItsBlock) {
  LayerBuilder builder;
  EXPECT_EQ(builder.Offset(), 4);
  Frame16 image;
  image.Type = 0;
  image.W = 3;
  image.H = 2;
  Frame16Layer& layer = image.layers[0];
  layer.rowOffsets.push_back(builder.Offset());
  WriteFill(builder.out(), 3, 0x7C00, 62);
  layer.rowOffsets.push_back(builder.Offset());
  WriteSkip(builder.out(), 1, 62);
  const uint8_t colours[] = {0x1F, 0x00, 0xE0, 0x03};
  WriteLiteral(builder.out(), colours, 2);
  layer.data = builder.TakeBlock(layer.size);

  EXPECT_EQ(layer.size, 13u);
  EXPECT_EQ(layer.data, (Bytes{0, 0, 0, 0, 0x03, 0x00, 0x7C, 0x81, 0x42, 0x1F, 0x00, 0xE0, 0x03}));
  EXPECT_EQ(layer.rowOffsets, (std::vector<int32_t>{4, 7}));
  EXPECT_EQ(testing_images::WrittenBytes(image), ExampleFile());
  EXPECT_EQ(builder.Offset(), 4) << "a taken builder starts a new block";
}

}  // namespace
}  // namespace mwp
