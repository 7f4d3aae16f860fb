// What the search for the game relies on of the system's install places, the
// same on every system: the Steam folder that the system's own setting
// records is named, nothing is named without it, and every place is an
// absolute folder path ending in the separator.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/InstallPlaces.h"
#include "platform/PathSeparator.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using platform_test::SteamSettingChange;

bool Contains(const std::vector<std::string>& folders, const std::string& folder) {
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

void ExpectAbsoluteFolders(const InstallPlaces& places) {
  std::vector<std::string> folders;
  for (const auto* list : {&places.steamFolders, &places.programFolders, &places.winePrefixes,
                           &places.winePrefixFolders}) {
    folders.insert(folders.end(), list->begin(), list->end());
  }
  // The folder of games and home name nothing when they are "".
  for (const std::string* folder : {&places.gamesFolder, &places.homeFolder}) {
    if (!folder->empty()) folders.push_back(*folder);
  }
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), MWP_SEP[0]);
    EXPECT_TRUE(std::filesystem::u8path(folder).is_absolute());
  }
}

TEST(InstallPlacesContractTest, TheSteamFolderThatTheSystemRecordsIsNamed) {
  testing_support::ScratchFolder scratch("places");
  ASSERT_FALSE(scratch.path().empty());
  SteamSettingChange setting(scratch.path());
  ASSERT_FALSE(setting.steamFolder().empty());

  const InstallPlaces places = SystemInstallPlaces();
  EXPECT_TRUE(Contains(places.steamFolders, setting.steamFolder()))
      << "wanted " << setting.steamFolder();
  ExpectAbsoluteFolders(places);
}

TEST(InstallPlacesContractTest, WithoutTheRecordNoSteamFolderIsNamed) {
  SteamSettingChange none("");
  const InstallPlaces places = SystemInstallPlaces();
  EXPECT_TRUE(places.steamFolders.empty()) << places.steamFolders.front();
  ExpectAbsoluteFolders(places);
}

}  // namespace
}  // namespace mwp
