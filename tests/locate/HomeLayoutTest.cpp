// The search from a made-up home folder, through the places that Linux's
// environment names: the native and the Flatpak Steam, a library on a card,
// and the Wine prefix. Windows names its places otherwise (see the contract
// test in tests/platform).

#ifndef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LocateTestSupport.h"
#include "locate/GameFolderSearch.h"
#include "platform/InstallPlaces.h"
#include "support/EnvironmentChange.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using locate_test::FolderBelow;
using locate_test::MakeGame;
using locate_test::WriteLibraryList;
using Folders = std::vector<std::string>;
using testing_support::EnvironmentChange;

// The argument must end in a separator, since the names are appended to it as they are.
std::string GameIn(const std::string& library) {
  return FolderBelow(library, {"steamapps", "common", "Morvessan"});
}

// The order of the members matters: they are initialized as declared, so `scratch_` must come
// before `home_` and `card_`, and `home_` before the two Steam folders built from it. They are
// only names until a test creates something there.
class HomeLayoutTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  testing_support::ScratchFolder scratch_{"home"};
  const std::string home_ = scratch_.Path("home/");
  const std::string card_ = scratch_.Path("run/media/mmcblk0p1/");
  const std::string nativeSteam_ = home_ + ".local/share/Steam/";
  const std::string flatpakSteam_ = home_ + ".var/app/com.valvesoftware.Steam/.local/share/Steam/";
};

// The native Steam's game is expected under the link's name, because the link is met first and a
// folder is listed once. The card is reached only through the Flatpak Steam's list, whose last
// entry names a folder that was never made and adds nothing.
TEST_F(HomeLayoutTest, FindsTheGameInTheNativeAndFlatpakSteamACardLibraryAndTheWinePrefix) {
  MakeGame(GameIn(nativeSteam_));
  MakeGame(GameIn(flatpakSteam_));
  MakeGame(GameIn(card_));
  // Steam's own link to its folder, which the search meets first.
  std::filesystem::create_directories(home_ + ".steam");
  std::filesystem::create_directory_symlink(nativeSteam_, home_ + ".steam/steam");
  WriteLibraryList(nativeSteam_, {nativeSteam_});
  WriteLibraryList(flatpakSteam_, {flatpakSteam_, card_, scratch_.Path("card taken out")});
  const std::string wine = home_ + ".wine/drive_c/";
  MakeGame(wine + "Program Files (x86)/Morvessan/", "MORVESSAN.EXE");
  MakeGame(wine + "GOG Games/Morvessan/");
  EnvironmentChange home("HOME", home_.c_str());
  // A WINEPREFIX in the environment of whoever runs the tests would take the place of the .wine
  // folder in `home_`, and the last two games would not be found.
  EnvironmentChange noPrefix("WINEPREFIX", nullptr);

  const Folders expected = {GameIn(home_ + ".steam/steam/"), GameIn(flatpakSteam_), GameIn(card_),
                            wine + "Program Files (x86)/Morvessan/", wine + "GOG Games/Morvessan/"};
  EXPECT_EQ(FindGameFolders(SystemInstallPlaces()), expected);
}

// Both prefixes hold a game throughout, so each result shows which one was searched. The prefix
// from the environment replaces the home one and is not added to it.
TEST_F(HomeLayoutTest, TheWinePrefixOfTheEnvironmentStandsInForTheHomeOne) {
  MakeGame(home_ + ".wine/drive_c/Program Files/Morvessan/");
  const std::string prefix = scratch_.Path("prefix");
  MakeGame(prefix + "/drive_c/Program Files/Morvessan/");
  EnvironmentChange home("HOME", home_.c_str());
  // An empty variable must count the same as none. The cast gives both elements the type const
  // char*; a bare nullptr has a type of its own, and the list would have no common one.
  for (const char* unset : {"", static_cast<const char*>(nullptr)}) {
    EnvironmentChange noPrefix("WINEPREFIX", unset);
    EXPECT_EQ(FindGameFolders(SystemInstallPlaces()),
              Folders{home_ + ".wine/drive_c/Program Files/Morvessan/"});
  }
  EnvironmentChange inPrefix("WINEPREFIX", prefix.c_str());
  EXPECT_EQ(FindGameFolders(SystemInstallPlaces()),
            Folders{prefix + "/drive_c/Program Files/Morvessan/"});
}

}  // namespace
}  // namespace mwp

#endif  // _WIN32
