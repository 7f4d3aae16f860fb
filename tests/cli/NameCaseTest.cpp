// Game folders whose names are spelt in other cases than the game's own, as a
// copy from a disc or a store leaves them: the game under Wine finds every
// file whatever its case, and so must the tool.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The files by their names without regard to case; a name that two files
// share that way fails the test, since that is a second spelling.
Files ByNameWithoutCase(const Files& files) {
  Files folded;
  for (const auto& [path, bytes] : files) {
    EXPECT_TRUE(folded.emplace(Lower(path), bytes).second) << "a second spelling of " << path;
  }
  return folded;
}

// Respells the sample game's names, from the outermost in, as players' copies
// have them.
void Respell(const std::string& game) {
  const std::pair<const char*, const char*> renames[] = {
      {"data", "DATA"},
      {"DATA/Cache", "DATA/cache"},
      {"DATA/Resources/Interface", "DATA/Resources/INTERFACE"},
      {"DATA/cache/Resources/Main Menu/Painted Backgrounds/Background 03.seq16",
       "DATA/cache/Resources/Main Menu/Painted Backgrounds/background 03.seq16"},
      {"Morvessan.exe", "MORVESSAN.EXE"},
      {"Morvessan.CFG", "morvessan.cfg"},
  };
  for (const auto& [from, to] : renames) fs::rename(game + from, game + to);
}

class NameCaseTest : public GameFolderTest {};

TEST_F(NameCaseTest, AFolderSpeltInOtherCasesIsConvertedLikeTheGamesOwnAndUndoneExactly) {
  const std::string plain = MakeGame("plain");
  const std::string cased = MakeGame("cased");
  Respell(cased);
  const Files original = Snapshot(cased);

  for (const char* size : {"1920x1080", "800x600", "1280x720"}) {
    CommandResult plainRun = Cli("--game-dir " + Quote(plain) + " " + size);
    CommandResult casedRun = Cli("--game-dir " + Quote(cased) + " " + size);

    ASSERT_EQ(plainRun.exitStatus, 0) << plainRun.err;
    ASSERT_EQ(casedRun.exitStatus, 0) << casedRun.err;
    EXPECT_EQ(casedRun.out, plainRun.out);
    const Files converted = Snapshot(cased);
    EXPECT_EQ(converted.size(), Snapshot(plain).size()) << size;
    EXPECT_EQ(ByNameWithoutCase(converted), ByNameWithoutCase(Snapshot(plain))) << size;
    // The game's files keep the folder's spellings; nothing is added beside them.
    EXPECT_TRUE(converted.count("MORVESSAN.EXE") && converted.count("morvessan.cfg")) << size;
  }

  CommandResult undo = Cli("--game-dir " + Quote(cased) + " --restore");
  ASSERT_EQ(undo.exitStatus, 0) << undo.err;
  EXPECT_NE(undo.out.find("Put back MORVESSAN.EXE\n"), std::string::npos) << undo.out;
  Files restored = Snapshot(cased);
  for (auto it = restored.begin(); it != restored.end();) {
    it = it->first.rfind("Backup/", 0) == 0 ? restored.erase(it) : std::next(it);
  }
  EXPECT_EQ(restored, original);
}

TEST_F(NameCaseTest, TwoOtherSpellingsOfTheConfigurationAreRefusedBeforeAnyChange) {
  const std::string game = MakeGame();
  fs::rename(game + "Morvessan.CFG", game + "morvessan.cfg");
  fs::copy_file(game + "morvessan.cfg", game + "MORVESSAN.CFG");
  const Files before = Snapshot(game);

  CommandResult run = Cli("--game-dir " + Quote(game) + " 1280x720");

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(game + "MORVESSAN.CFG and " + game + "morvessan.cfg"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Nothing was changed."), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(game), before);
  EXPECT_FALSE(fs::exists(game + "Backup"));
}

}  // namespace
}  // namespace mwp::cli_test
