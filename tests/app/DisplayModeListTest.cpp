/*
 * Feeds made-up display modes through CollectDisplayMode and checks which are kept, in what order
 * and as what text. The fixture's Report hands the modes over one at a time, and those accepted
 * pile up in the shared list_. DisplayModeEntries then turns that list into the strings the
 * table-driven tests compare, while the last tests look at the stored sizes and at the text of a
 * single mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DisplayModeList.h"

namespace mwp {
namespace {

class DisplayModeListTest : public testing::Test {
 protected:
  void Report(const std::vector<ReportedDisplayMode>& modes) {
    for (const ReportedDisplayMode& mode : modes) {
      CollectDisplayMode(mode, list_);
    }
  }

  DisplayModeList list_;
};

struct FilterCase {
  ReportedDisplayMode mode;
  const char* entry;  // nullptr: not listed
};

TEST_F(DisplayModeListTest, ListsOnlySixteenBitModesOfAtLeast800By600) {
  // The sizes sit on both sides of each limit: 800x600 is listed, while 799x600 and 800x599 miss
  // by one pixel. Depth has to be exactly 16, so 15 fails as 24 does. The negative rows catch an
  // unsigned comparison, in which -800 would count as 4294966496 and pass.
  const FilterCase cases[] = {
      {{800, 600, 16}, "800x600"}, {{1280, 1024, 16}, "1280x1024"}, {{800, 1200, 16}, "800x1200"},
      {{799, 600, 16}, nullptr},   {{800, 599, 16}, nullptr},       {{640, 480, 16}, nullptr},
      {{1920, 1080, 8}, nullptr},  {{1920, 1080, 15}, nullptr},     {{1920, 1080, 24}, nullptr},
      {{1920, 1080, 32}, nullptr}, {{-800, 600, 16}, nullptr},      {{800, -600, 16}, nullptr},
  };
  for (const FilterCase& c : cases) {
    // Collecting appends and one fixture serves the whole table, so without this a case would also
    // see the modes of earlier ones.
    list_.clear();
    Report({c.mode});
    std::vector<std::string> expected;
    if (c.entry != nullptr) expected.push_back(c.entry);
    EXPECT_EQ(DisplayModeEntries(list_), expected) << c.mode.width << "x" << c.mode.height << " at "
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
    list_.clear();
    Report(c.reported);
    EXPECT_EQ(DisplayModeEntries(list_), c.entries) << c.name;
  }
}

TEST_F(DisplayModeListTest, KeepsWhatWasCollectedBefore) {
  Report({{800, 600, 16}});
  Report({{1024, 768, 16}});
  // Stops the test here on a wrong size, since the indexing below would read past the end.
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_EQ(list_[0].width, 800);
  EXPECT_EQ(list_[0].height, 600);
  EXPECT_EQ(list_[1].width, 1024);
  EXPECT_EQ(list_[1].height, 768);
}

TEST(DisplayModeTextTest, IsWidthXHeightInPlainDecimal) {
  EXPECT_EQ(DisplayModeText({800, 600}), "800x600");
  EXPECT_EQ(DisplayModeText({10000, 1024}), "10000x1024");
  EXPECT_EQ(DisplayModeText({2147483647, 600}), "2147483647x600");
}

}  // namespace
}  // namespace mwp
