/*
 * Runs ConfiguredScreenSize over a table of configuration texts. Each row's text is written under
 * the row's file name into a scratch folder, and the size read back is compared with the expected
 * one. Rows without a usable width and height in [Options] expect no size at all, not half of one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "patch/ConfiguredScreenSize.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

TEST(ConfiguredScreenSizeTest, ReadsTheSizeWhereTheGameReadsItAndNothingElse) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no configuration
    const char* contents;
    // Empty also where one number alone is bad: 99999999999 is past 2147483647, the largest signed
    // 32-bit value.
    std::optional<TargetResolution> expected;
  } cases[] = {
      {"the game's own", "Morvessan.CFG",
       "; settings\r\n[Options]\r\nScreen Width=1280\r\nScreen Height=720\r\n",
       TargetResolution{1280, 720}},
      {"spelt in other cases, blanks around", "morvessan.cfg",
       "[options]\nscreen height = 768 \nSCREEN WIDTH=\t1024\n", TargetResolution{1024, 768}},
      {"only the first of a key counts", "Morvessan.CFG",
       "[Options]\nScreen Width=800\nScreen Width=1920\nScreen Height=600\n",
       TargetResolution{800, 600}},
      {"no configuration", nullptr, "", std::nullopt},
      {"no height", "Morvessan.CFG", "[Options]\nScreen Width=1280\n", std::nullopt},
      {"in another section", "Morvessan.CFG", "[Video]\nScreen Width=1280\nScreen Height=720\n",
       std::nullopt},
      {"not a number", "Morvessan.CFG", "[Options]\nScreen Width=wide\nScreen Height=720\n",
       std::nullopt},
      {"zero", "Morvessan.CFG", "[Options]\nScreen Width=0\nScreen Height=720\n", std::nullopt},
      {"far too long", "Morvessan.CFG", "[Options]\nScreen Width=99999999999\nScreen Height=720\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so the row without a configuration does not meet a file from an
    // earlier row.
    testing_support::ScratchFolder game("configured-size");
    ASSERT_FALSE(game.path().empty());
    if (c.file != nullptr) {
      const std::string text = c.contents;
      game.Write(c.file, std::vector<uint8_t>(text.begin(), text.end()));
    }
    const std::optional<TargetResolution> size = ConfiguredScreenSize(game.path());
    // A mismatch ends the test here, so c.expected holds a value wherever it is dereferenced
    // below.
    ASSERT_EQ(size.has_value(), c.expected.has_value());
    if (size) {
      EXPECT_EQ(size->width, c.expected->width);
      EXPECT_EQ(size->height, c.expected->height);
    }
  }
}

}  // namespace
}  // namespace mwp
