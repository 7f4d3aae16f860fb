/*
 * Checks WidenHudImage, which makes an image as wide as the screen width less 400 by repeating one
 * column: column 351, or the last one in a narrower image. Worked examples compare the exact runs
 * written, and the pixel tests decode source and result and compare them column by column. Layer 4
 * holds colours and layer 3 a companion byte for each of its fills and literal pixels, so both
 * must grow in step; CompanionPicture makes that visible. The rest covers overlapping rows,
 * unsupported types, images that need no widening and damaged input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "WidenTestSupport.h"
#include "widen/HudImageWidener.h"

namespace mwp {
namespace {

using widen_testing::Bytes;
using widen_testing::Cat;
using widen_testing::Decode;
using widen_testing::Encode;
using widen_testing::LayerOfRows;
using widen_testing::Picture;
using widen_testing::Skip;
using widen_testing::TestImage;

// The result carries this text after "Line N: ", with the line break at its end, so a comparison
// of log lines must include it.
constexpr char kTooManyPixels[] = "in previous line we used too many pixels!!!\n";

// The screen width at which an image `oldW` wide grows by `extra` pixels.
int32_t TargetFor(int32_t oldW, int32_t extra) { return oldW + extra + 400; }

// A HUD image of one row: layer 4 holds `row`, layer 3 its companion bytes.
Bytes OneRowImage(uint16_t w, const Bytes& row, const Bytes& companion) {
  // The other layers stay unset. A row made of skips alone has an empty companion, since a skip
  // uses no companion byte.
  TestImage image;
  image.w = w;
  image.h = 1;
  image.layers[3] = LayerOfRows({companion});
  image.layers[4] = LayerOfRows({row});
  return Encode(image);
}

// The pixels of literal examples: p0 = 10 B0, p1 = 11 B0, ...
Bytes P(int index) { return {static_cast<uint8_t>(0x10 + index), 0xB0}; }

// One row before and after widening. `extra` is the number of pixels gained, not the screen width;
// the row must cover the 400 pixels that the test sets as the old width.
struct WorkedExample {
  const char* name;
  int32_t extra;
  Bytes row;
  Bytes companion;
  Bytes expectedRow;
  Bytes expectedCompanion;
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const WorkedExample& c, std::ostream* os) { *os << c.name; }

class HudWorkedExampleTest : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(HudWorkedExampleTest, RowIsRebuiltAsWorkedOut) {
  const WorkedExample& example = GetParam();
  // Wide enough to hold column 351 with 48 columns after it. With an extra of 5 the screen width
  // is 805 and the new image 405 pixels wide.
  const uint16_t oldW = 400;
  Bytes out;
  const WidenResult result = WidenHudImage(OneRowImage(oldW, example.row, example.companion),
                                           TargetFor(oldW, example.extra), out);
  ASSERT_EQ(result.outcome, WidenOutcome::kWritten) << result.failure.message();
  EXPECT_EQ(out, OneRowImage(static_cast<uint16_t>(oldW + example.extra), example.expectedRow,
                             example.expectedCompanion));
  EXPECT_TRUE(result.logLines.empty());
  EXPECT_TRUE(result.failure.ok());
}

// In the first example a fill covers 340 to 359. It becomes 11 pixels up to column 350, 5 new ones
// and 9 from column 351 on, 25 in all, with its companion byte written three times. With 70 new
// pixels, a literal starting at the column gives 1 + 62 + 7 + 4 = 74 pixels: the fills hold at
// most 62, and the first colour stands 71 times. New skips are split in the same way, 130 into 62
// + 62 + 6, but need no companion bytes.
INSTANTIATE_TEST_SUITE_P(
    Examples, HudWorkedExampleTest,
    ::testing::Values(
        WorkedExample{
            "FillAcrossTheColumn",
            5,
            Cat({Skip(340), {0x14, 0x34, 0x12}, Skip(40)}),
            {0xA1},
            Cat({Skip(340), {0x0B, 0x34, 0x12, 0x05, 0x34, 0x12, 0x09, 0x34, 0x12}, Skip(40)}),
            {0xA1, 0xA1, 0xA1}},
        WorkedExample{"LiteralAcrossTheColumn",
                      3,
                      Cat({Skip(349), {0x45}, P(0), P(1), P(2), P(3), P(4), Skip(46)}),
                      {0xC0, 0xC1, 0xC2, 0xC3, 0xC4},
                      Cat({Skip(349),
                           {0x43},
                           P(0),
                           P(1),
                           P(2),
                           {0x02},
                           P(2),
                           {0x43},
                           P(2),
                           P(3),
                           P(4),
                           Skip(46)}),
                      {0xC0, 0xC1, 0xC2, 0xC2, 0xC2, 0xC3, 0xC4}},
        WorkedExample{"LiteralStartingAtTheColumn",
                      70,
                      Cat({Skip(351), {0x44}, P(0), P(1), P(2), P(3), Skip(45)}),
                      {0xC0, 0xC1, 0xC2, 0xC3},
                      Cat({Skip(351),
                           {0x41},
                           P(0),
                           {0x3E},
                           P(0),
                           {0x07},
                           P(0),
                           {0x44},
                           P(0),
                           P(1),
                           P(2),
                           P(3),
                           Skip(45)}),
                      {0xC0, 0xC0, 0xC0, 0xC0, 0xC1, 0xC2, 0xC3}},
        WorkedExample{"SkipAcrossTheColumn",
                      130,
                      Cat({Skip(300), {0xBC}, Skip(40)}),
                      {},
                      Cat({Skip(300), {0xBC, 0xBE, 0xBE, 0x86}, Skip(40)}),
                      {}},
        WorkedExample{"LongSkipAcrossTheColumn",
                      20,
                      Cat({Skip(300), {0xD1}, Skip(19)}),
                      {},
                      Cat({Skip(300), {0xD1, 0x94}, Skip(19)}),
                      {}},
        // The skip before the fill ends at column 351 and gains the new pixels;
        // the fill from 352 on is copied unchanged.
        WorkedExample{"FillAfterTheColumn",
                      10,
                      Cat({Skip(352), {0x0C, 0x34, 0x12}, Skip(36)}),
                      {0xA1},
                      Cat({Skip(352), {0x8A, 0x0C, 0x34, 0x12}, Skip(36)}),
                      {0xA1}},
        // A fill that ends at column 351 is copied and followed by the new
        // pixels in its colour; the run after it is copied unchanged.
        WorkedExample{
            "FillEndingAtTheColumn",
            10,
            Cat({Skip(340), {0x0C, 0x34, 0x12, 0x05, 0x78, 0x56}, Skip(43)}),
            {0xA1, 0xA2},
            Cat({Skip(340), {0x0C, 0x34, 0x12, 0x0A, 0x34, 0x12, 0x05, 0x78, 0x56}, Skip(43)}),
            {0xA1, 0xA1, 0xA2}},
        WorkedExample{"LiteralEndingAtTheColumn",
                      2,
                      Cat({Skip(350), {0x42}, P(0), P(1), Skip(48)}),
                      {0xC0, 0xC1},
                      Cat({Skip(350), {0x42}, P(0), P(1), {0x02}, P(1), Skip(48)}),
                      {0xC0, 0xC1, 0xC1}}),
    [](const ::testing::TestParamInfo<WorkedExample>& example) { return example.param.name; });

// Builds a row from runs, and the companion bytes of its colours alongside.
class RowBuilder {
 public:
  // Companion bytes count up from this value, so neighbouring colours in a row get different ones
  // and a shift by one place shows.
  explicit RowBuilder(uint8_t firstCompanion) : nextCompanion_(firstCompanion) {}
  // `n` must be 1 to 63: the count has the low six bits of the control byte, and a larger one
  // would change the kind of run. The whole fill takes a single companion byte.
  RowBuilder& Fill(int n, uint16_t colour) {
    runs.push_back(static_cast<uint8_t>(n));
    widen_testing::Put16(runs, colour);
    companion.push_back(nextCompanion_++);
    return *this;
  }
  // Colours count up from `firstColour`, so a repeated or lost pixel can be told from its
  // neighbours. Here too `n` is at most 63, but each pixel takes a companion byte of its own.
  RowBuilder& Literal(int n, uint16_t firstColour) {
    runs.push_back(static_cast<uint8_t>(0x40 + n));
    for (int i = 0; i < n; ++i) {
      widen_testing::Put16(runs, static_cast<uint16_t>(firstColour + i));
      companion.push_back(nextCompanion_++);
    }
    return *this;
  }
  RowBuilder& Skip(int n) {
    // The qualified name is needed: inside the class a plain Skip would find this method. No
    // companion byte is added, as a skip draws nothing.
    Bytes skip = widen_testing::Skip(n);
    runs.insert(runs.end(), skip.begin(), skip.end());
    return *this;
  }

  Bytes runs;
  Bytes companion;

 private:
  uint8_t nextCompanion_;
};

// The companion byte of every drawn pixel of layer 4, -1 where nothing is drawn.
std::vector<int> CompanionPicture(const Bytes& file) {
  // Layer 3 does not say which pixels its bytes belong to, so the runs of layer 4 are walked for
  // the places while a second position moves through the companion bytes.
  Frame16 image;
  Status status = ReadFrame16FromBytes(file.data(), file.size(), image);
  EXPECT_TRUE(status.ok()) << status.message();
  const Frame16Layer& colours = image.layers[4];
  const Frame16Layer& companion = image.layers[3];
  // -1 lies outside the range of a byte, so an undrawn pixel can't be mistaken for a companion
  // byte of 0.
  std::vector<int> picture(static_cast<size_t>(image.W) * image.H, -1);
  for (size_t row = 0; row < image.H; ++row) {
    // Both positions start afresh from the row's own offsets, so a wrong count in one row doesn't
    // shift the rows after it.
    size_t pos = static_cast<size_t>(colours.rowOffsets.at(row));
    size_t cpos = static_cast<size_t>(companion.rowOffsets.at(row));
    for (size_t x = 0; x < image.W;) {
      const uint8_t control = colours.data.at(pos);
      // The top two bits of the control byte give the kind of run and the low six its count: 0x14
      // is a fill of 20, 0x45 five literal pixels and 0xBC a skip of 60.
      const size_t n = control & 0x3F;
      switch (control & 0xC0) {
        case 0x00:
          for (size_t i = 0; i < n; ++i)
            picture.at(row * image.W + x + i) = companion.data.at(cpos);
          // One companion byte serves the whole fill; the run itself is the control byte and a
          // colour of two bytes.
          cpos += 1;
          pos += 3;
          break;
        case 0x40:
          for (size_t i = 0; i < n; ++i)
            picture.at(row * image.W + x + i) = companion.data.at(cpos + i);
          cpos += n;
          pos += 1 + 2 * n;
          break;
        case 0x80:
          pos += 1;
          break;
        default:
          pos += 1;
          // A long skip covers 64 pixels more than its count, which is added below the switch:
          // 0xD1 skips 64 + 17 = 81.
          x += 64;
      }
      x += n;
    }
  }
  return picture;
}

// Each new row must be the old row with column `column` standing extra + 1 times.
template <typename Pixel>
void ExpectWidenedAt(const std::vector<Pixel>& old, int32_t oldW, const std::vector<Pixel>& widened,
                     int32_t newW, int32_t rows, int32_t column) {
  // The sizes are checked first because the loops below index both pictures without a bounds
  // check.
  ASSERT_EQ(old.size(), static_cast<size_t>(oldW * rows));
  ASSERT_EQ(widened.size(), static_cast<size_t>(newW * rows));
  const int32_t extra = newW - oldW;
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < newW; ++x) {
      // Finds the old column for a new one. From 400 to 966 pixels `extra` is 566: columns up to
      // 351 stay, 352 to 917 repeat column 351, and 918 takes the old column 352.
      int32_t from = x <= column ? x : (x <= column + extra ? column : x - extra);
      ASSERT_EQ(widened[static_cast<size_t>(y * newW + x)],
                old[static_cast<size_t>(y * oldW + from)])
          << "row " << y << ", column " << x;
    }
  }
}

TEST(HudImageWidenerTest, PixelsAreTheOldRowsWithColumn351Repeated) {
  const uint16_t oldW = 400;
  std::vector<RowBuilder> rows(5, RowBuilder(0));
  // Companion bytes differ from row to row, so that a byte taken from the wrong place shows.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = RowBuilder(static_cast<uint8_t>(40 * i));
  // The five rows add up to 400 pixels each and meet column 351 differently: inside a fill, inside
  // a literal, inside a skip, as the last pixel of a literal with a fill after it, and inside a
  // skip with a literal after it.
  rows[0].Skip(340).Fill(20, 0x1234).Literal(40, 0x2000);
  rows[1]
      .Fill(63, 0x0101)
      .Fill(63, 0x0202)
      .Fill(63, 0x0303)
      .Fill(63, 0x0404)
      .Fill(48, 0x0505)
      .Literal(63, 0x3000)
      .Skip(37);
  rows[2].Literal(50, 0x4000).Skip(250).Skip(100);
  rows[3].Skip(300).Literal(52, 0x5000).Fill(48, 0x0606);
  rows[4].Literal(63, 0x6000).Skip(290).Literal(47, 0x7000);
  TestImage image;
  image.w = oldW;
  image.h = static_cast<uint16_t>(rows.size());
  std::vector<Bytes> runs;
  std::vector<Bytes> companions;
  for (const RowBuilder& row : rows) {
    runs.push_back(row.runs);
    companions.push_back(row.companion);
  }
  image.layers[0] = LayerOfRows(runs);  // a layer without companion
  image.layers[3] = LayerOfRows(companions);
  image.layers[4] = LayerOfRows(runs);
  const Bytes source = Encode(image);

  Bytes out;
  const int32_t targetWidth = 1366;
  ASSERT_EQ(WidenHudImage(source, targetWidth, out).outcome, WidenOutcome::kWritten);
  // 966 pixels, so 566 copies are added, far more than a single run can hold.
  const int32_t newW = targetWidth - 400;
  for (uint32_t layer : {0u, 4u}) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    Picture before = Decode(source, layer);
    Picture after = Decode(out, layer);
    EXPECT_EQ(after.w, newW);
    EXPECT_EQ(after.strayPixels, 0);
    ExpectWidenedAt(before.pixels, oldW, after.pixels, newW, image.h, 351);
  }
  // Equal colours alone would not show a companion byte that was lost or added, so these are
  // compared as a picture of their own.
  ExpectWidenedAt(CompanionPicture(source), oldW, CompanionPicture(out), newW, image.h, 351);
}

TEST(HudImageWidenerTest, NarrowImageRowsGrowByTheirLastPixel) {
  RowBuilder row(1);
  // Ten pixels don't reach column 351, so column 9 is repeated instead: the image grows to 900 -
  // 400 = 500 pixels, and the last colour, 0x2227, and its companion byte 7 fill the 490 new ones.
  row.Fill(4, 0x1111).Literal(6, 0x2222);
  TestImage image;
  image.w = 10;
  image.h = 1;
  image.layers[3] = LayerOfRows({row.companion});
  image.layers[4] = LayerOfRows({row.runs});
  const Bytes source = Encode(image);

  Bytes out;
  ASSERT_EQ(WidenHudImage(source, 900, out).outcome, WidenOutcome::kWritten);
  ExpectWidenedAt(Decode(source, 4).pixels, 10, Decode(out, 4).pixels, 500, 1, 9);
  ExpectWidenedAt(CompanionPicture(source), 10, CompanionPicture(out), 500, 1, 9);
}

// Without layer 4 there are no runs to say where the companion bytes belong, and the expected file
// keeps them as they are. Only the width goes from 400 to 801 - 400 = 401.
TEST(HudImageWidenerTest, LoneLayer3IsKeptAsReadAndOnlyTheWidthChanges) {
  TestImage image;
  image.w = 400;
  image.h = 2;
  image.layers[3] = LayerOfRows({{0x01, 0x02}, {0x03}});
  Bytes out;
  ASSERT_EQ(WidenHudImage(Encode(image), 801, out).outcome, WidenOutcome::kWritten);
  image.w = 401;
  EXPECT_EQ(out, Encode(image));
}

TEST(HudImageWidenerTest, RowStartingInsideThePreviousOneIsLoggedAndStillWidened) {
  TestImage image;
  image.w = 400;
  image.h = 3;
  const Bytes row = Cat({Skip(300), {0xE4}});  // a long skip over 300..399
  image.layers[0] = LayerOfRows({row, row, row});
  // The last row now starts where the one before it does, so that one's runs reach past the start
  // of the next. This is logged and doesn't fail the image.
  image.layers[0].offsets[2] = image.layers[0].offsets[1];
  Bytes out;
  const WidenResult result = WidenHudImage(Encode(image), 810, out);
  ASSERT_EQ(result.outcome, WidenOutcome::kWritten);
  EXPECT_EQ(result.logLines, std::vector<std::string>{std::string("Line 2: ") + kTooManyPixels});

  const Bytes widenedRow = Cat({Skip(300), {0xE4, 0x8A}});
  TestImage expected;
  expected.w = 410;
  expected.h = 3;
  // The result gives the rows separate data again, each with a skip of 10 for the new pixels, so
  // the shared start is not carried over.
  expected.layers[0] = LayerOfRows({widenedRow, widenedRow, widenedRow});
  EXPECT_EQ(out, Encode(expected));
}

TEST(HudImageWidenerTest, OtherTypesAreLeftUnwrittenForTheRunToReport) {
  for (int16_t type : {int16_t{64}, int16_t{67}}) {
    TestImage image;
    image.type = type;
    image.w = 400;
    // Filled beforehand, so that the check for an empty output proves it was cleared.
    Bytes out = {1, 2, 3};
    const WidenResult result = WidenHudImage(Encode(image), 1024, out);
    EXPECT_EQ(result.outcome, WidenOutcome::kUnsupportedType);
    EXPECT_TRUE(result.failure.ok());
    EXPECT_TRUE(out.empty());
  }
}

TEST(HudImageWidenerTest, NothingIsDoneUpTo800Pixels) {
  // Not even a damaged source is looked at.
  Bytes out = {7, 7, 7};
  // 800 itself still counts as not needed; the bound is inclusive.
  const WidenResult result = WidenHudImage(Bytes{1, 2, 3}, 800, out);
  EXPECT_EQ(result.outcome, WidenOutcome::kNotNeeded);
  EXPECT_TRUE(result.failure.ok());
  EXPECT_TRUE(out.empty());
}

TEST(HudImageWidenerTest, ImageAlreadyWideEnoughIsCopiedUnchanged) {
  // At 900 the new width would be 500, just what the image has; at 850 it would be 450, and the
  // image is not shrunk. Both give a plain copy and one log line that names it.
  for (int32_t targetWidth : {900, 850}) {
    TestImage image;
    image.w = 500;
    image.h = 1;
    image.layers[4] = LayerOfRows({Skip(500)});
    Bytes out;
    const WidenResult result = WidenHudImage(Encode(image), targetWidth, out, "Backup/Top.frm16");
    EXPECT_EQ(result.outcome, WidenOutcome::kCopiedUnchanged);
    EXPECT_EQ(out, Encode(image));
    ASSERT_EQ(result.logLines.size(), 1u);
    EXPECT_NE(result.logLines[0].find("Backup/Top.frm16"), std::string::npos) << result.logLines[0];
    EXPECT_TRUE(result.failure.ok());
  }
}

TEST(HudImageWidenerTest, DamagedRowsFailWithoutOutput) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes companion;
    const char* reason;
  };
  // The first row stops at 100 of 400 pixels, the second lacks the upper byte of its fill colour,
  // and the third has whole runs but no companion byte for its fill, so the reason names layer 3.
  const Case cases[] = {
      {"runs end before the width", Skip(100), {}, "row 0 of layer 4 runs past the end"},
      {"fill cut inside its colour", Cat({Skip(340), {0x14, 0x34}}), {0xA1}, "runs past the end"},
      {"companion bytes missing",
       Cat({Skip(340), {0x14, 0x34, 0x12}, Skip(40)}),
       {},
       "layer 3 ends before the companion bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    const WidenResult result = WidenHudImage(OneRowImage(400, c.row, c.companion), 1000, out);
    EXPECT_EQ(result.outcome, WidenOutcome::kFailed);
    EXPECT_NE(result.failure.message().find(c.reason), std::string::npos)
        << result.failure.message();
    EXPECT_TRUE(out.empty());
  }
}

TEST(HudImageWidenerTest, ACutOrEmptyFileFailsNamingTheImage) {
  const Bytes whole = OneRowImage(400, Skip(400), {});
  // Even with no bytes at all the message starts with the name handed in, so a user can tell which
  // image is meant.
  for (const Bytes& source : {Bytes(whole.begin(), whole.end() - 6), Bytes{}}) {
    Bytes out;
    const WidenResult result = WidenHudImage(source, 1024, out, "Backup/Top.frm16");
    EXPECT_EQ(result.outcome, WidenOutcome::kFailed);
    EXPECT_NE(result.failure.message().find("Can't widen Backup/Top.frm16: damaged image"),
              std::string::npos)
        << result.failure.message();
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace mwp
