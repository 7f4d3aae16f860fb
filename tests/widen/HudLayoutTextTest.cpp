#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidenTestSupport.h"
#include "platform/Files.h"
#include "widen/HudLayoutText.h"

namespace mwp {
namespace {

using widen_testing::Bytes;
using widen_testing::ReadBytes;
using widen_testing::ScratchFolder;

const Bytes kLayoutText(StandAloneFrameText.begin(), StandAloneFrameText.end());

TEST(HudLayoutTextTest, TextHasTwelveCrLfLinesAtTheirOffsets) {
  const size_t lineStarts[] = {0, 18, 21, 43, 60, 77, 91, 105, 118, 138, 160, 189};
  ASSERT_EQ(StandAloneFrameText.size(), 192u);
  std::vector<size_t> starts = {0};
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

TEST(HudLayoutTextTest, WritingReplacesAnyContentWithExactlyTheText) {
  ScratchFolder folder;
  const std::string longer = folder.Write("Hud Background.txt", Bytes(500, 'x'));
  const std::string missing = folder.Path("Hud Background Without Lion.txt");
  for (const std::string& path : {longer, missing, longer}) {
    Status status = WriteStandAloneFrameText(path);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(ReadBytes(path), kLayoutText);
  }
}

TEST(HudLayoutTextTest, WritingIntoAMissingFolderNamesTheFile) {
  ScratchFolder folder;
  const std::string path = folder.Path("HUD Pieces/Hud Background.txt");
  Status status = WriteStandAloneFrameText(path);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
}

TEST(HudLayoutTextTest, PositionIs51MinusTheHeightIn16Bits) {
  struct Case {
    int32_t height;
    uint8_t low, high;
  };
  const Case cases[] = {{600, 0xDB, 0xFD},  {720, 0x63, 0xFD},  {768, 0x33, 0xFD},
                        {1024, 0x33, 0xFC}, {1080, 0xFB, 0xFB}, {51, 0x00, 0x00}};
  ScratchFolder folder;
  Bytes image(40);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0xA0 + i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const std::string path = folder.Write("HUD Text Window Bottom.frm16", image);
    Status status = SetBottomWindowPosition(path, c.height);
    ASSERT_TRUE(status.ok()) << status.message();
    Bytes expected = image;
    expected[4] = c.low;
    expected[5] = c.high;
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

TEST(HudLayoutTextTest, PositionNeedsAnExistingImage) {
  ScratchFolder folder;
  const std::string missing = folder.Path("HUD Text Window Bottom.frm16");
  Status status = SetBottomWindowPosition(missing, 720);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(missing), std::string::npos) << status.message();
  EXPECT_FALSE(FileExists(missing));

  // Too short to hold the field: writing would grow it, so it is left alone.
  const std::string stub = folder.Write("stub.frm16", {1, 2, 3, 4, 5});
  status = SetBottomWindowPosition(stub, 720);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(stub), std::string::npos) << status.message();
  EXPECT_EQ(ReadBytes(stub), (Bytes{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace mwp
