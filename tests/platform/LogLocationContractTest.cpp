// Where the log of runs goes, the same on every system: a file of the tool's
// own folder in the folder where the system keeps the user's program state.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "PlatformTestSupport.h"
#include "platform/LogLocation.h"

namespace mwp {
namespace {

TEST(LogLocationContractTest, TheLogIsAFileOfTheToolsOwnFolderInTheUsersStateFolder) {
  const std::string log = LogFilePath();
  const std::string state = platform_test::UserStateFolder();
  ASSERT_FALSE(state.empty());
  ASSERT_EQ(log.compare(0, state.size(), state), 0) << log << " is not in " << state;
  std::string inState = log.substr(state.size());
  std::replace(inState.begin(), inState.end(), '\\', '/');
  EXPECT_TRUE(std::regex_match(inState, std::regex("/?[^/]*[Mm]orvessan[^/]*/patch\\.log"))) << log;
}

}  // namespace
}  // namespace mwp
