#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DisplayModeList.h"
#include "app/TargetResolutionEntry.h"

namespace mwp {
namespace {

class DisplayModeListTest : public testing::Test {
 protected:
  // The list belongs to the process; each test starts from an empty one.
  void SetUp() override { DisplayModeList.clear(); }
  void TearDown() override { DisplayModeList.clear(); }

  static void Report(const std::vector<ReportedDisplayMode>& modes) {
    for (const ReportedDisplayMode& mode : modes) {
      CollectDisplayMode(mode);
    }
  }
};

struct FilterCase {
  ReportedDisplayMode mode;
  const char* entry;  // nullptr: not listed
};

TEST_F(DisplayModeListTest, ListsOnlySixteenBitModesOfAtLeast800By600) {
  const FilterCase cases[] = {
      {{800, 600, 16}, "800x600"}, {{1280, 1024, 16}, "1280x1024"}, {{800, 1200, 16}, "800x1200"},
      {{799, 600, 16}, nullptr},   {{800, 599, 16}, nullptr},       {{640, 480, 16}, nullptr},
      {{1920, 1080, 8}, nullptr},  {{1920, 1080, 15}, nullptr},     {{1920, 1080, 24}, nullptr},
      {{1920, 1080, 32}, nullptr}, {{-800, 600, 16}, nullptr},      {{800, -600, 16}, nullptr},
  };
  for (const FilterCase& c : cases) {
    DisplayModeList.clear();
    Report({c.mode});
    std::vector<std::string> expected;
    if (c.entry != nullptr) expected.push_back(c.entry);
    EXPECT_EQ(DisplayModeEntries(), expected) << c.mode.width << "x" << c.mode.height << " at "
                                              << c.mode.bitsPerPixel << " bits per pixel";
  }
}

struct OrderCase {
  const char* name;
  std::vector<ReportedDisplayMode> reported;
  std::vector<std::string> entries;
};

TEST_F(DisplayModeListTest, EntriesAreTheAcceptedModesInReverseOfTheReportedOrder) {
  const OrderCase cases[] = {
      {"nothing reported", {}, {}},
      {"nothing acceptable", {{640, 480, 16}, {1024, 768, 32}}, {}},
      {"ascending",
       {{800, 600, 16}, {1024, 768, 16}, {1280, 1024, 16}},
       {"1280x1024", "1024x768", "800x600"}},
      {"not sorted",
       {{1024, 768, 16}, {1920, 1080, 16}, {800, 600, 16}},
       {"800x600", "1920x1080", "1024x768"}},
      {"duplicate next to each other",
       {{800, 600, 16}, {1024, 768, 16}, {1024, 768, 16}, {1280, 720, 16}},
       {"1280x720", "1024x768", "1024x768", "800x600"}},
      {"duplicate apart",
       {{1024, 768, 16}, {1280, 720, 16}, {1024, 768, 16}},
       {"1024x768", "1280x720", "1024x768"}},
      {"refused modes in between",
       {{800, 600, 8},
        {800, 600, 16},
        {800, 600, 32},
        {1024, 768, 8},
        {1024, 768, 16},
        {1024, 768, 32}},
       {"1024x768", "800x600"}},
  };
  for (const OrderCase& c : cases) {
    DisplayModeList.clear();
    Report(c.reported);
    EXPECT_EQ(DisplayModeEntries(), c.entries) << c.name;
  }
}

TEST_F(DisplayModeListTest, KeepsWhatWasCollectedBefore) {
  Report({{800, 600, 16}});
  Report({{1024, 768, 16}});
  ASSERT_EQ(DisplayModeList.size(), 2u);
  EXPECT_EQ(DisplayModeList[0].width, 800);
  EXPECT_EQ(DisplayModeList[0].height, 600);
  EXPECT_EQ(DisplayModeList[1].width, 1024);
  EXPECT_EQ(DisplayModeList[1].height, 768);
}

TEST(DisplayModeTextTest, IsWidthXHeightInPlainDecimal) {
  EXPECT_EQ(DisplayModeText({800, 600}), "800x600");
  EXPECT_EQ(DisplayModeText({10000, 1024}), "10000x1024");
  EXPECT_EQ(DisplayModeText({2147483647, 600}), "2147483647x600");
}

// The dialog reads its selected entry back as DisplayModeText wrote it.
TEST(TargetResolutionTest, ParsesPiecesLikeTheListWritesThem) {
  struct Case {
    const char* entry;
    bool parsed;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {"1280x720", true, 1280, 720},     {"800x600", true, 800, 600}, {"12ax34b", true, 12, 34},
      {"ax600", true, 0, 600},           {"1024x", false, 0, 0},      {"1024", false, 0, 0},
      {"99999999999x600", true, 0, 600}, {"-5x7", true, -5, 7},
  };
  for (const Case& c : cases) {
    TargetResolution resolution;
    EXPECT_EQ(ParseTargetResolution(c.entry, resolution), c.parsed) << c.entry;
    EXPECT_EQ(resolution.width, c.width) << c.entry;
    EXPECT_EQ(resolution.height, c.height) << c.entry;
  }
}

}  // namespace
}  // namespace mwp
