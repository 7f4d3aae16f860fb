// --list-games on made-up home folders: the sample games in the native and
// the Flatpak Steam, in a library on a card and in the Wine prefix, found
// through HOME and WINEPREFIX as a desktop session sets them.

#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

class ListGamesTest : public GameFolderTest {
 protected:
  // The command line run with this home and Wine prefix.
  CommandResult ListGames(const std::string& home, const std::string& winePrefix,
                          const std::string& arguments = "--list-games") {
    return RunCommand("HOME=" + Quote(home) + " WINEPREFIX=" + Quote(winePrefix) + " " +
                      Quote(MWP_CLI_PATH) + " " + arguments);
  }
};

TEST_F(ListGamesTest, ListsTheGamesOfEveryLibraryAndTheWinePrefixOneALine) {
  const std::string nativeSteam = "home/.local/share/Steam/";
  const std::string flatpakSteam = "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/";
  const std::string card = "run/media/mmcblk0p1/";
  const std::string common = "steamapps/common/";
  const std::string native = MakeGame(nativeSteam + common + "Morvessan");
  const std::string flatpak = MakeGame(flatpakSteam + common + "Morvessan");
  const std::string onCard = MakeGame(card + common + "Morvessan");
  const std::string wine = MakeGame("prefix/drive_c/Program Files (x86)/Morvessan");
  WriteText(root_ + flatpakSteam + "steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + root_ + flatpakSteam +
                "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + root_ + card +
                "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"1\"\t\t\"2\"\n\t\t}\n\t}\n}\n");

  CommandResult listed = ListGames(root_ + "home", root_ + "prefix");
  EXPECT_EQ(listed.exitStatus, 0) << listed.err;
  EXPECT_EQ(listed.out, native + "\n" + flatpak + "\n" + onCard + "\n" + wine + "\n");
  EXPECT_EQ(listed.err, "");

  // What it lists is what a run takes.
  CommandResult run = Cli("--game-dir " + Quote(onCard) + " 1024x768");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "Patching resources...\nPatching EXE...\nDone!\n");
}

TEST_F(ListGamesTest, AnEmptyListIsNoError) {
  CommandResult listed = ListGames(root_ + "no home", root_ + "no prefix");
  EXPECT_EQ(listed.exitStatus, 0);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "");
}

TEST_F(ListGamesTest, TakesNoOtherArguments) {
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
