// Where the folder chooser starts when the search found no game: the games
// of the first Steam library, else the player's folder of games, else home.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LocateTestSupport.h"
#include "locate/GameChooserStart.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using locate_test::FolderBelow;
using locate_test::Native;

// Every folder but the nonexistent "no" ones is built with FolderBelow, so the expected strings
// end in a separator. GameChooserStartFolder must return that same spelling, because the
// comparison is of text and not of folders.
TEST(GameChooserStartTest, StartsInTheFirstSteamLibrarysGamesElseTheFolderOfGamesElseHome) {
  testing_support::ScratchFolder scratch("chooser");
  ASSERT_FALSE(scratch.path().empty());
  const std::string root = FolderBelow(scratch.path(), {});
  const std::string home = FolderBelow(root, {"home"});
  const std::string games = FolderBelow(home, {"Games"});
  const std::string steam = FolderBelow(root, {"Steam"});
  const std::string card = FolderBelow(root, {"card"});
  const std::string emptySteam = FolderBelow(root, {"Steam without games"});
  // Nothing makes `home` by itself: it comes into being as the parent of `games`, and the case
  // without a folder of games needs it to exist.
  for (const std::string& folder :
       {games, FolderBelow(steam, {"steamapps", "common"}), FolderBelow(emptySteam, {"steamapps"}),
        FolderBelow(card, {"steamapps", "common"})}) {
    std::filesystem::create_directories(Native(folder));
  }
  // This Steam folder has steamapps but no common folder, so its own library is passed over. The
  // next one listed, `card`, is the answer, ahead of the `steam` folder that comes second in that
  // case.
  locate_test::WriteLibraryList(emptySteam, {emptySteam, card});
  struct Case {
    const char* what;
    std::vector<std::string> steamFolders;
    std::string gamesFolder;
    std::string homeFolder;
    std::string expected;
  };
  const Case cases[] = {
      {"a Steam folder's own library",
       {root + "no Steam", steam},
       games,
       home,
       FolderBelow(steam, {"steamapps", "common"})},
      {"a library that a Steam folder lists",
       {emptySteam, steam},
       games,
       home,
       FolderBelow(card, {"steamapps", "common"})},
      {"no Steam", {root + "no Steam"}, games, home, games},
      {"no folder of games", {}, home + "no Games", home, home},
      {"nothing", {}, "", root + "no home", ""},
  };
  // Each case replaces all three kinds of place, so nothing carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallPlaces places = locate_test::Places(c.steamFolders);
    places.gamesFolder = c.gamesFolder;
    places.homeFolder = c.homeFolder;
    EXPECT_EQ(GameChooserStartFolder(places), c.expected);
  }
}

}  // namespace
}  // namespace mwp
