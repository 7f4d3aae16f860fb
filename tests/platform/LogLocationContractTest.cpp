// Where the log of runs goes, the same on every system: a file of the tool's
// own folder in the folder where the system keeps the user's program state.

#include <gtest/gtest.h>

#include <algorithm>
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
  // The tool's own folder, whatever the system's custom for its name.
  const size_t folderStart = !inState.empty() && inState.front() == '/' ? 1 : 0;
  const size_t folderEnd = inState.find('/', folderStart);
  ASSERT_NE(folderEnd, std::string::npos) << log;
  const std::string folder = inState.substr(folderStart, folderEnd - folderStart);
  EXPECT_NE(folder.find("orvessan"), std::string::npos) << log;
  EXPECT_EQ(inState.substr(folderEnd), "/patch.log") << log;
}

}  // namespace
}  // namespace mwp
