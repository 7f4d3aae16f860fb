// --list-games on made-up home folders: the sample games in the native and
// the Flatpak Steam, in a library on a card and in the Wine prefix, and a
// game in each place where a Linux launcher keeps games, found through HOME
// and WINEPREFIX as a desktop session sets them.

#include <filesystem>
#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

// Runs the built command-line tool through a shell with HOME and WINEPREFIX pointed at folders
// made under the fixture's root, then compares its exit status and both output streams. Each test
// first lays out game folders, or leaves them out, and then calls ListGames, which puts the two
// variables in front of that one command. The expected output is compared whole, so a missing,
// repeated or differently ordered path fails the test.
class ListGamesTest : public GameFolderTest {
 protected:
  // The command line run with this home and Wine prefix.
  CommandResult ListGames(const std::string& home, const std::string& winePrefix,
                          const std::string& arguments = "--list-games") {
    // The paths are quoted because the tests use names with spaces, such as "home 0/". The
    // arguments are left unquoted so that the shell splits them into separate words.
    return RunCommand("HOME=" + Quote(home) + " WINEPREFIX=" + Quote(winePrefix) + " " +
                      Quote(MWP_CLI_PATH) + " " + arguments);
  }
};

TEST_F(ListGamesTest, ListsTheGamesOfEveryLibraryAndTheWinePrefixOneALine) {
  const std::string nativeSteam = "home/.local/share/Steam/";
  const std::string flatpakSteam = "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/";
  // The card lies outside the home folder, so only the library list written below leads to it.
  const std::string card = "run/media/mmcblk0p1/";
  const std::string common = "steamapps/common/";
  const std::string native = MakeGame(nativeSteam + common + "Morvessan");
  const std::string flatpak = MakeGame(flatpakSteam + common + "Morvessan");
  const std::string onCard = MakeGame(card + common + "Morvessan");
  const std::string wine = MakeGame("prefix/drive_c/Program Files (x86)/Morvessan");
  // Entry 0 names the Steam folder that holds this list, so that library is reached twice and must
  // still give one line. The nested "apps" block has a key "1" like the library's own, which must
  // not be taken for another library.
  WriteText(root_ + flatpakSteam + "steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + root_ + flatpakSteam +
                "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + root_ + card +
                "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"1\"\t\t\"2\"\n\t\t}\n\t}\n}\n");

  CommandResult listed = ListGames(root_ + "home", root_ + "prefix");
  EXPECT_EQ(listed.exitStatus, 0) << listed.err;
  // The order is part of the check: native Steam, Flatpak Steam, the library on the card, then the
  // Wine prefix.
  EXPECT_EQ(listed.out, native + "\n" + flatpak + "\n" + onCard + "\n" + wine + "\n");
  EXPECT_EQ(listed.err, "");

  // What it lists is what a run takes.
  CommandResult run = Cli("--game-dir " + Quote(onCard) + " 1024x768");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "Patching resources...\nPatching EXE...\nDone!\n");
}

TEST_F(ListGamesTest, ListsAGameOnceWhereverALinuxLauncherKeepsItSpeltInAnyCase) {
  struct Case {
    const char* what;
    std::string game;        // below the home folder
    std::string winePrefix;  // below the home folder; "" for one that is not there
  };
  const std::string steam = ".local/share/Steam/";
  const std::string heroic = "Games/Heroic/";
  const std::string heroicFlatpak = ".var/app/com.heroicgameslauncher.hgl/Games/Heroic/";
  // Most game folders here are called just "M", so a game has to be recognised by the executable
  // inside and not by its folder's name.
  const Case cases[] = {
      {"a Proton prefix", steam + "steamapps/compatdata/2100/pfx/drive_c/Program Files (x86)/M/",
       ""},
      {"the snap Steam", "snap/steam/common/.local/share/Steam/steamapps/common/M/", ""},
      {"Heroic", heroic + "M/", ""},
      {"a Heroic prefix", heroic + "Prefixes/M/drive_c/GOG Games/M/", ""},
      {"a Heroic prefix of today", heroic + "Prefixes/default/M/drive_c/Program Files/M/", ""},
      {"the Flatpak Heroic", heroicFlatpak + "M/", ""},
      {"a Proton prefix of the Flatpak Heroic",
       heroicFlatpak + "Prefixes/default/M/pfx/drive_c/GOG Games/M/", ""},
      {"Lutris", "Games/m/drive_c/GOG Games/M/", ""},
      {"a Lutris prefix that is the Wine prefix too", "Games/m/drive_c/GOG Games/M/", "Games/m/"},
      {"Bottles", ".local/share/bottles/bottles/Games/drive_c/Program Files (x86)/M/", ""},
      {"the Flatpak Bottles",
       ".var/app/com.usebottles.bottles/data/bottles/bottles/Games/drive_c/Program Files/M/", ""},
      {"the folder of games", "Games/Morvessan/", ""},
      {"a library's SteamApps", steam + "SteamApps/common/M/", ""},
      {"a Proton prefix spelt otherwise", steam + "SteamApps/compatData/1/PFX/Drive_C/GOG GAMES/M/",
       ""},
      {"program files (x86)", "prefix/drive_c/program files (x86)/M/", "prefix/"},
  };
  // Each case gets a home of its own ("home 0/", "home 1/" and so on), so a game from an earlier
  // case cannot show up in a later list.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string home = root_ + "home " + std::to_string(number++) + "/";
    std::filesystem::create_directories(home + c.game);
    // A two-byte file with the executable's name is enough to be listed; the full sample game is
    // not needed.
    WriteText(home + c.game + "Morvessan.exe", "MZ");

    // An empty winePrefix becomes a path that is never created. For the Lutris prefix that is also
    // the Wine prefix, both routes lead to "home 8/Games/m/", and one line is still expected.
    CommandResult listed =
        ListGames(home, c.winePrefix.empty() ? root_ + "no prefix" : home + c.winePrefix);
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    // The path must come back in the spelling on disk, with one slash at its end.
    EXPECT_EQ(listed.out, home + c.game + "\n");
  }
}

// Neither folder is created, so missing places count as holding no games.
TEST_F(ListGamesTest, AnEmptyListIsNoError) {
  CommandResult listed = ListGames(root_ + "no home", root_ + "no prefix");
  EXPECT_EQ(listed.exitStatus, 0);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "");
}

TEST_F(ListGamesTest, TakesNoOtherArguments) {
  // The extra argument comes before --list-games in some cases and after it in others, so the
  // refusal may not depend on the order.
  for (const char* arguments :
       {"--list-games 1024x768", "--list-games --windowed", "--game-dir . --list-games",
        "--restore --list-games", "--list-games --list-modes"}) {
    SCOPED_TRACE(arguments);
    CommandResult run = ListGames(root_, root_, arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("takes no other arguments"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace mwp::cli_test
