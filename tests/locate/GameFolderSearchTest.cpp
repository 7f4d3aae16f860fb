// The search over the places the system names: the Steam libraries and
// program folders given as plain data, as SystemInstallPlaces gives them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "LocateTestSupport.h"
#include "locate/GameFolderCheck.h"
#include "locate/GameFolderSearch.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using locate_test::FolderBelow;
using locate_test::MakeGame;
using locate_test::Places;
using locate_test::WriteLibraryList;
using Folders = std::vector<std::string>;

// "libraryfolders" { "libraryfolders" { ... far deeper than Steam nests, and
// still within the size that is read.
std::string NestedWithoutEnd() {
  std::string text;
  // Each round adds 19 bytes and opens one block, so the text is 190,000 bytes long with 10,000
  // blocks open and none closed.
  for (int i = 0; i < 10000; ++i) text += "\"libraryfolders\" { ";
  return text;
}

// Each test gets a fixture of its own, and so a scratch folder of its own. Folder and GameIn only
// compose names that end in a separator; a folder exists on disk once MakeGame, WriteLibraryList
// or create_directories has made it. A test can therefore name a missing folder just by not
// creating it.
class GameFolderSearchTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test composes its paths from an
  // empty base.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }
  std::string Folder(const char* name) const { return FolderBelow(scratch_.path(), {name}); }
  static std::string GameIn(const std::string& library, const char* name) {
    return FolderBelow(library, {"steamapps", "common", name});
  }

  testing_support::ScratchFolder scratch_{"locate"};
};

// The expected list fixes the order as well as the contents: libraries in the order of Steam's
// list, game folders by name within a library, then the program folders. "Another copy" comes
// before "Morvessan" on the card although it was made later.
TEST_F(GameFolderSearchTest, FindsTheGameInEveryLibraryOfEachSteamFolderThenInProgramFolders) {
  const std::string steam = Folder("Steam");
  const std::string card = Folder("card");
  const std::string gone = Folder("gone");  // listed, but no longer there
  const std::string programs = Folder("Program Files");
  MakeGame(GameIn(steam, "Morvessan"));
  MakeGame(GameIn(card, "Morvessan"));
  MakeGame(GameIn(card, "Another copy"), "MORVESSAN.EXE");
  MakeGame(FolderBelow(programs, {"Morvessan"}), "morvessan.exe");
  // Not games: no executable, an executable that is a folder, a file among the games.
  std::filesystem::create_directories(locate_test::Native(GameIn(steam, "Other game")));
  std::filesystem::create_directories(locate_test::Native(GameIn(steam, "Odd") + "Morvessan.exe"));
  locate_test::WriteText(steam + "steamapps/common/Morvessan.exe", "MZ");
  // Steam lists its own folder too, so that library is reached both as the Steam folder and
  // through the list, yet its game is expected once.
  WriteLibraryList(steam, {steam, gone, card});

  const Folders expected = {GameIn(steam, "Morvessan"), GameIn(card, "Another copy"),
                            GameIn(card, "Morvessan"), FolderBelow(programs, {"Morvessan"})};
  EXPECT_EQ(FindGameFolders(Places({steam}, {programs})), expected);
}

// The Steam folder's own library is searched whatever the list says: none of these lists names it,
// and its game is expected in every case. The game in `second` exists on disk but is expected in
// none, since the list breaks off three characters into that path, before its closing quote.
TEST_F(GameFolderSearchTest, ADamagedOrMissingLibraryListLeavesTheOtherLibraries) {
  const std::string steam = Folder("Steam");
  const std::string first = Folder("first");
  const std::string second = Folder("second");
  MakeGame(GameIn(steam, "Morvessan"));
  MakeGame(GameIn(first, "Morvessan"));
  MakeGame(GameIn(second, "Morvessan"));
  struct Case {
    const char* what;
    std::string list;  // empty: none at all
    Folders expected;
  };
  const Case cases[] = {
      {"cut off after the first library",
       "\"libraryfolders\" { \"1\" { \"path\" " + locate_test::VdfQuoted(first) +
           " } \"2\" { \"path\" \"" + second.substr(0, 3),
       {GameIn(steam, "Morvessan"), GameIn(first, "Morvessan")}},
      {"nested without end", NestedWithoutEnd(), {GameIn(steam, "Morvessan")}},
      {"none", "", {GameIn(steam, "Morvessan")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string list = steam + "steamapps/libraryfolders.vdf";
    std::error_code ignored;
    // The list written for the case before would otherwise still be there for the case that has
    // none. In the first round there is nothing to remove, which is no error.
    std::filesystem::remove(locate_test::Native(list), ignored);
    if (!c.list.empty()) locate_test::WriteText(list, c.list);
    EXPECT_EQ(FindGameFolders(Places({steam})), c.expected);
  }
}

TEST_F(GameFolderSearchTest, AFolderReachedTwiceIsListedOnceUnderItsFirstName) {
  const std::string steam = Folder("Steam");
  const std::string flatpakSteam = Folder("Flatpak Steam");
  const std::string library = Folder("library");
  MakeGame(GameIn(steam, "Morvessan"));
  MakeGame(GameIn(library, "Morvessan"));
  // Two Steam folders that list each other and the same library.
  WriteLibraryList(steam, {steam, flatpakSteam, library});
  // The Flatpak folder is searched first, so the order of this list decides the result: `library`
  // comes before `steam`. When `steam` then has its turn as a place of its own, all it leads to
  // has been seen. The two lists name each other, so the search must also not go round between
  // them.
  WriteLibraryList(flatpakSteam, {flatpakSteam, library, steam});
  // The Flatpak Steam's own library holds no game; its list names the rest.
  EXPECT_EQ(FindGameFolders(Places({flatpakSteam, steam})),
            (Folders{GameIn(library, "Morvessan"), GameIn(steam, "Morvessan")}));

  // A link to a Steam folder, met first; a program folder that is the same
  // Steam folder's games under the link's name; and one that holds a link
  // to a game folder of that Steam folder.
  const std::string link = Folder("link to Steam");
  const std::string games = Folder("Games");
  std::error_code error;
  // The link is made under its name without the trailing separator that `link` carries for joining
  // further names to it.
  std::filesystem::create_directory_symlink(
      locate_test::Native(steam), locate_test::Native(scratch_.Path("link to Steam")), error);
  // Each step runs only if the ones before it succeeded, so `error` still holds the first failure
  // when the test decides whether to skip.
  if (!error) std::filesystem::create_directories(locate_test::Native(games), error);
  if (!error) {
    std::filesystem::create_directory_symlink(locate_test::Native(GameIn(steam, "Morvessan")),
                                              locate_test::Native(games + "Morvessan"), error);
  }
  if (error) GTEST_SKIP() << "this system made no link: " << error.message();
  // Five ways lead to the game in `steam`: the link, the Flatpak Steam's list, `steam` itself, the
  // games folder under the link's name, and the link inside `games`. Only the first is reported,
  // and in the link's spelling, not that of the folder it points to.
  EXPECT_EQ(FindGameFolders(Places({link, flatpakSteam, steam},
                                   {FolderBelow(link, {"steamapps", "common"}), games})),
            (Folders{GameIn(link, "Morvessan"), GameIn(library, "Morvessan")}));
}

// The two prefixes differ in layout: `wine` holds drive_c directly, `proton` holds it below pfx.
// Both lie in `prefixes`, so a search of that folder must recognise either form.
TEST_F(GameFolderSearchTest, FindsTheGameInEachWinePrefixOnceAndInProtonsWhereSteamMakesThem) {
  const std::string steam = Folder("Steam");
  const std::string prefixes = Folder("prefixes");
  const std::string wine = FolderBelow(prefixes, {"wine"});
  const std::string proton = FolderBelow(prefixes, {"proton"});
  const std::string inSteam = FolderBelow(steam, {"steamapps", "compatdata", "2100", "pfx",
                                                  "drive_c", "Program Files (x86)", "Morvessan"});
  MakeGame(inSteam);
  MakeGame(FolderBelow(wine, {"drive_c", "GOG Games", "Morvessan"}));
  MakeGame(FolderBelow(wine, {"drive_c", "Program Files", "Morvessan"}));
  MakeGame(FolderBelow(proton, {"pfx", "drive_c", "Program Files", "Morvessan"}));
  // Not searched: another folder of drive_c, and a prefix's own folders.
  MakeGame(FolderBelow(wine, {"drive_c", "Games", "Morvessan"}));
  MakeGame(FolderBelow(prefixes, {"Morvessan"}));

  InstallPlaces places = Places({steam});
  places.winePrefixes = {wine};
  places.winePrefixFolders = {prefixes};  // `wine` a second time
  // "Program Files" comes before "GOG Games", which is neither the order of the names nor the
  // order in which the games were made: the folders of a drive_c are searched in a set order. The
  // prefix named directly comes before those found in a folder of prefixes.
  const Folders inPrefixes = {
      FolderBelow(wine, {"drive_c", "Program Files", "Morvessan"}),
      FolderBelow(wine, {"drive_c", "GOG Games", "Morvessan"}),
      FolderBelow(proton, {"pfx", "drive_c", "Program Files", "Morvessan"})};
  EXPECT_EQ(FindGameFolders(places), inPrefixes);

  // Only this flag changes between the two searches, so the game below compatdata was left out
  // before because of the flag and not because of its layout. Once included, it comes ahead of
  // those in the other prefixes.
  places.steamLibrariesHoldProtonPrefixes = true;
  Folders withSteam = {inSteam};
  withSteam.insert(withSteam.end(), inPrefixes.begin(), inPrefixes.end());
  EXPECT_EQ(FindGameFolders(places), withSteam);
}

// Reaching the bound is no failure: the games found so far are returned. With a bound of 3, one
// look goes to the program folder and two to "a" and "b", so "c" and "d" are missing. A bound of 5
// is just enough for all four.
TEST_F(GameFolderSearchTest, EndsWithWhatItFoundOnceItLookedAtItsBoundOfFolders) {
  const std::string programs = Folder("Program Files");
  for (const char* name : {"a", "b", "c", "d"}) MakeGame(FolderBelow(programs, {name}));
  const auto game = [&](const char* name) { return FolderBelow(programs, {name}); };
  struct Case {
    size_t bound;
    Folders expected;
  };
  // The program folder is one folder looked at, each of its subfolders another.
  const Case cases[] = {
      {0, {}},
      {1, {}},
      {3, {game("a"), game("b")}},
      {5, {game("a"), game("b"), game("c"), game("d")}},
      {kMaxSearchedFolders, {game("a"), game("b"), game("c"), game("d")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    EXPECT_EQ(FindGameFolders(Places({}, {programs}), c.bound), c.expected);
  }
}

// None of these folders is created, so a place that is named but missing must give an empty
// result, just as no places at all do.
TEST_F(GameFolderSearchTest, NothingIsFoundWhereNothingIs) {
  EXPECT_EQ(FindGameFolders(InstallPlaces{}), Folders{});
  EXPECT_EQ(
      FindGameFolders(Places({Folder("no Steam")}, {Folder("no programs"), scratch_.Path("x")})),
      Folders{});
}

TEST_F(GameFolderSearchTest, AGameFolderHoldsTheExecutableInAnySpellingAsARegularFile) {
  struct Case {
    const char* what;
    const char* executable;  // nullptr: none
    bool asFolder;
    bool holds;
  };
  const Case cases[] = {
      {"the game's spelling", "Morvessan.exe", false, true},
      {"another case", "MORVESSAN.EXE", false, true},
      {"a folder of that name", "Morvessan.exe", true, false},
      {"another name", "Morvessan.ex", false, false},
      {"none", nullptr, false, false},
  };
  // The number gives each case a folder of its own, so that an executable made for one case can't
  // be found by the next.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is valid for the whole call.
    const std::string folder = Folder(std::to_string(number++).c_str());
    // The folder is made even for the case without an executable, so its false comes from the
    // missing file. The missing folder is tested after the loop.
    std::filesystem::create_directories(locate_test::Native(folder));
    if (c.executable != nullptr && c.asFolder) {
      std::filesystem::create_directories(locate_test::Native(folder + c.executable));
    } else if (c.executable != nullptr) {
      MakeGame(folder, c.executable);
    }
    EXPECT_EQ(HoldsTheGame(folder), c.holds);
  }
  EXPECT_FALSE(HoldsTheGame(Folder("missing")));
}

}  // namespace
}  // namespace mwp
