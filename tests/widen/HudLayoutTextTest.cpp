/*
 * Pins where the lines of the layout text begin and how they end, and checks that placing the
 * bottom window rewrites one 16-bit field of an image held in memory. The last test gives it an
 * image too short for that field, which must return an error and leave the bytes unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidenTestSupport.h"
#include "widen/HudLayoutText.h"

namespace mwp {
namespace {

using widen_testing::Bytes;

TEST(HudLayoutTextTest, TextHasTwelveCrLfLinesAtTheirOffsets) {
  const size_t lineStarts[] = {0, 18, 21, 43, 60, 77, 91, 105, 118, 138, 160, 189};
  ASSERT_EQ(StandAloneFrameText.size(), 192u);
  std::vector<size_t> starts = {0};
  // Stops before the last byte, so the final line feed adds no thirteenth start at 192.
  for (size_t i = 0; i + 1 < StandAloneFrameText.size(); ++i) {
    if (StandAloneFrameText[i] == '\n') {
      EXPECT_EQ(StandAloneFrameText[i - 1], '\r') << "line ending at " << i;
      starts.push_back(i + 1);
    }
  }
  EXPECT_EQ(starts, std::vector<size_t>(std::begin(lineStarts), std::end(lineStarts)));
  EXPECT_EQ(StandAloneFrameText.substr(190), "\r\n");
  for (size_t line = 2; line <= 10; ++line) EXPECT_EQ(StandAloneFrameText[starts[line]], '\t');
  EXPECT_EQ(StandAloneFrameText.find('\0'), std::string_view::npos);
}

TEST(HudLayoutTextTest, PositionIs51MinusTheHeightIn16Bits) {
  struct Case {
    int32_t height;
    uint8_t low, high;
  };
  // The field is stored low byte first, in two's complement: 51 - 600 = -549 is 0xFDDB, so DB
  // comes before FD.
  const Case cases[] = {{600, 0xDB, 0xFD},  {720, 0x63, 0xFD},  {768, 0x33, 0xFD},
                        {1024, 0x33, 0xFC}, {1080, 0xFB, 0xFB}, {51, 0x00, 0x00}};
  Bytes image(40);
  // No two bytes are equal, so shifted or swapped bytes show up in the comparison as well.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0xA0 + i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Bytes moved = image;
    Status status = SetBottomWindowPosition(moved, "Bottom.frm16", c.height);
    ASSERT_TRUE(status.ok()) << status.message();
    Bytes expected = image;
    expected[4] = c.low;
    expected[5] = c.high;
    EXPECT_EQ(moved, expected);
  }
}

TEST(HudLayoutTextTest, AFileTooShortForTheFieldIsLeftAsItIs) {
  // Writing the field would grow it.
  Bytes stub = {1, 2, 3, 4, 5};
  Status status = SetBottomWindowPosition(stub, "Backup/Bottom.frm16", 720);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("Backup/Bottom.frm16"), std::string::npos) << status.message();
  EXPECT_EQ(stub, (Bytes{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace mwp
