/*
 * Checks EnumerateDisplayModes against the X server in DISPLAY, with xrandr as the independent
 * witness, and against a missing or unreachable one. Failures must come back as a Status with a
 * readable reason and add no modes. CollectReportedDisplayModes is held to the same reason and an
 * empty list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/DisplayModeList.h"
#include "platform/DisplayModes.h"
#include "support/EnvironmentChange.h"
#include "support/HeldXConnection.h"
#include "support/XrandrSizes.h"

namespace mwp {
namespace {

using testing_support::EnvironmentChange;
using Mode = std::tuple<int32_t, int32_t, uint32_t>;

// Tuples bring their own equality, so whole lists compare in one expectation, order included.
std::vector<Mode> AsTuples(const std::vector<ReportedDisplayMode>& modes) {
  std::vector<Mode> tuples;
  for (const ReportedDisplayMode& mode : modes) {
    tuples.emplace_back(mode.width, mode.height, mode.bitsPerPixel);
  }
  return tuples;
}

TEST(DisplayModesTest, ReportsEachSizeOfTheServerOnceAtEachDepthSmallestFirst) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server: DISPLAY is unset";
  // xrandr's connection and then the lookup's: between them the server must
  // not be left without clients, or a resetting Xvfb refuses the lookup.
  const HeldXConnection held;
  ASSERT_TRUE(held.open());
  std::vector<Mode> expected;
  for (const ScreenSize& size : SizesReportedByXrandr()) {
    // Depth varies fastest: a size of 800x600 is expected as 8, 16 and 32 bits before the next
    // size begins.
    for (uint32_t depth : {8u, 16u, 32u}) expected.emplace_back(size.first, size.second, depth);
  }
  // With no sizes from xrandr, an empty result would match and the test would prove nothing.
  ASSERT_FALSE(expected.empty());

  std::vector<ReportedDisplayMode> modes;
  const Status status = EnumerateDisplayModes(modes);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(AsTuples(modes), expected);
}

TEST(DisplayModesTest, WithoutAnXServerNothingIsReportedOrListedAndTheReasonIsGiven) {
  EnvironmentChange noDisplay("DISPLAY", nullptr);
  // Starts with one mode in it, so that a failed lookup that clears or extends the caller's vector
  // shows up below.
  std::vector<ReportedDisplayMode> modes = {{1024, 768, 16}};
  const Status status = EnumerateDisplayModes(modes);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("DISPLAY is not set"), std::string::npos) << status.message();
  EXPECT_EQ(AsTuples(modes), (std::vector<Mode>{{1024, 768, 16}}));

  DisplayModeList list;
  EXPECT_EQ(CollectReportedDisplayModes(list).message(), status.message());
  EXPECT_TRUE(list.empty());
}

TEST(DisplayModesTest, ADisplayThatCannotBeOpenedIsNamed) {
  EnvironmentChange unreachable("DISPLAY", ":4095");
  std::vector<ReportedDisplayMode> modes;
  const Status status = EnumerateDisplayModes(modes);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("\":4095\" cannot be opened"), std::string::npos)
      << status.message();
  EXPECT_TRUE(modes.empty());
}

}  // namespace
}  // namespace mwp
