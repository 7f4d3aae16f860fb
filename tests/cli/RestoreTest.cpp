// The undo: --restore puts the game's own files back from Backup/.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

class RestoreTest : public GameFolderTest {
 protected:
  CommandResult Restore(const std::string& game) {
    return Cli("--game-dir " + Quote(game) + " --restore");
  }
  CommandResult Patch(const std::string& game, const std::string& resolution) {
    return Cli("--game-dir " + Quote(game) + " " + resolution);
  }
};

// Every file of the folder but the backups themselves.
Files WithoutBackups(Files files) {
  for (auto it = files.begin(); it != files.end();) {
    it = it->first.rfind("Backup/", 0) == 0 ? files.erase(it) : std::next(it);
  }
  return files;
}

TEST_F(RestoreTest, PutsEveryGameFileBackAsItWasBeforeTheFirstRun) {
  const std::string game = MakeGame();
  // The player's own settings around the screen size must survive.
  WriteText(game + "Morvessan.CFG",
            "[Sound]\r\nVolume=7\r\n[Options]\r\nScreen Width=640\r\nGamma=3\r\n");
  const Files original = Snapshot(game);
  ASSERT_EQ(Patch(game, "1920x1080").exitStatus, 0);
  ASSERT_EQ(Patch(game, "2560x1440 --windowed").exitStatus, 0);
  const Files backups = Snapshot(game + "Backup");

  CommandResult run = Restore(game);

  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("Put back Morvessan.exe\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Put back Morvessan.CFG: screen size put back\n"), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 6), "Done!\n");
  const Files after = Snapshot(game);
  EXPECT_TRUE(WithoutBackups(after) == original);
  EXPECT_TRUE(Snapshot(game + "Backup") == backups) << "Backup/ stays as it was";

  // The tool can be applied again, as on a fresh folder.
  ASSERT_EQ(Patch(game, "1280x720").exitStatus, 0);
  const std::string clean = MakeGame("clean");
  WriteBytes(clean + "Morvessan.CFG", original.at("Morvessan.CFG"));
  ASSERT_EQ(Patch(clean, "1280x720").exitStatus, 0);
  EXPECT_TRUE(Snapshot(game) == Snapshot(clean));
}

TEST_F(RestoreTest, TheScreenSizeKeysFollowTheConfigurationsBackup) {
  struct Case {
    const char* name;
    const char* before;    // nullptr: no configuration before the first run
    const char* expected;  // nullptr: no configuration after the restore
    const char* logged;
    bool goneBeforeTheRestore = false;
  };
  const Case cases[] = {
      {"KeysTheCopyLackedAreRemoved", "[Options]\r\nGamma=3\r\n", "[Options]\r\nGamma=3\r\n",
       "Put back Morvessan.CFG: screen size put back"},
      // The game had none: the one the tool made goes, after any number of runs.
      {"NoCopyRemovesTheOneTheToolMade", nullptr, nullptr, "Removed Morvessan.CFG"},
      // A configuration that has gone comes back whole, not as the size alone.
      {"AGoneConfigurationComesBackWhole", "[Options]\r\nGamma=3\r\nScreen Width=640\r\n",
       "[Options]\r\nGamma=3\r\nScreen Width=640\r\n", "Put back Morvessan.CFG\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string game = MakeGame(c.name);
    if (c.before == nullptr) {
      ASSERT_EQ(unlink((game + "Morvessan.CFG").c_str()), 0);
    } else {
      WriteText(game + "Morvessan.CFG", c.before);
    }
    ASSERT_EQ(Patch(game, "1920x1080").exitStatus, 0);
    ASSERT_EQ(Patch(game, "1024x768").exitStatus, 0);
    if (c.goneBeforeTheRestore) {
      ASSERT_EQ(unlink((game + "Morvessan.CFG").c_str()), 0);
    }

    CommandResult run = Restore(game);

    ASSERT_EQ(run.exitStatus, 0) << run.err;
    if (c.expected == nullptr) {
      EXPECT_NE(access((game + "Morvessan.CFG").c_str(), F_OK), 0);
    } else {
      EXPECT_EQ(ReadText(game + "Morvessan.CFG"), c.expected);
    }
    EXPECT_NE(run.out.find(c.logged), std::string::npos) << run.out;
  }
}

TEST_F(RestoreTest, AFolderWithoutBackupsIsRefused) {
  const std::string game = MakeGame();
  const Files before = Snapshot(game);

  CommandResult run = Restore(game);

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "Error! " + game +
                         "Backup/ not found: there are no original game files to put back!\n");
  EXPECT_TRUE(Snapshot(game) == before);
}

TEST_F(RestoreTest, ADamagedBackupIsRefusedBeforeAnythingIsPutBack) {
  const std::string game = MakeGame();
  ASSERT_EQ(Patch(game, "1920x1080").exitStatus, 0);
  WriteText(game + "Backup/Background 03.seq16", "");
  const Files before = Snapshot(game);

  CommandResult run = Restore(game);

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("Error! " + game + "Backup/Background 03.seq16"), std::string::npos)
      << run.err;
  EXPECT_TRUE(Snapshot(game) == before);
}

}  // namespace
}  // namespace mwp::cli_test
