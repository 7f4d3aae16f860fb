// A run changes all or nothing, whatever happens to it: a second run at the
// same time, a kill at any moment, a disk that fills up, a reader of its
// output that goes away. Afterwards the folder holds either the files of a
// complete run or those it had before, and never a temporary file.

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

const std::string kBackground = "data/Cache/Resources/Main Menu/Painted Backgrounds/";

class AllOrNothingTest : public GameFolderTest {
 protected:
  // The folder that a single, undisturbed run at `resolution` leaves.
  Files CleanRun(const std::string& resolution) {
    const std::string game = MakeGame("clean-" + resolution);
    EXPECT_EQ(Cli("--game-dir " + Quote(game) + " " + resolution).exitStatus, 0);
    return Snapshot(game);
  }

  std::string CliCommand(const std::string& game, const std::string& resolution) {
    return Quote(MWP_CLI_PATH) + " --game-dir " + Quote(game) + " " + resolution;
  }
};

std::string Describe(const Files& files, const Files& a, const Files& b) {
  std::string text;
  for (const auto& [path, bytes] : files) {
    const char* which = a.count(path) && a.at(path) == bytes   ? "A"
                        : b.count(path) && b.at(path) == bytes ? "B"
                                                               : "neither";
    text += path + ": " + which + "\n";
  }
  return text;
}

TEST_F(AllOrNothingTest, TwoRunsStartedTogetherNeverLeaveAMixedFolder) {
  const Files wide = CleanRun("1920x1080");
  const Files narrow = CleanRun("1280x720");
  const std::string game = MakeGame();
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CommandResult both = RunCommand(CliCommand(game, "1920x1080") + " >/dev/null & a=$!; " +
                                    CliCommand(game, "1280x720") +
                                    " >/dev/null & b=$!; wait $a; sa=$?; wait $b; echo $sa $?");
    EXPECT_EQ(both.out, "0 0\n") << both.err;
    const Files after = Snapshot(game);
    EXPECT_TRUE(after == wide || after == narrow) << Describe(after, wide, narrow);
  }
}

TEST_F(AllOrNothingTest, ARunKilledAtAnyMomentIsCompletedByTheNextRun) {
  const Files expected = CleanRun("2560x1440");
  const std::string game = MakeGame();
  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1280x720").exitStatus, 0);
  // A run takes a few tens of milliseconds here; the kills spread over it and
  // a little beyond.
  for (int delayUs = 0; delayUs <= 80000; delayUs += 4000) {
    SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us");
    RunCommand(CliCommand(game, "1920x1080") + " >/dev/null 2>&1 & p=$!; sleep " +
               std::to_string(delayUs / 1e6) + "; kill -9 $p; wait $p");
    CommandResult next = Cli("--game-dir " + Quote(game) + " 2560x1440");
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    EXPECT_TRUE(Snapshot(game) == expected) << "the next run must leave a clean run's files";
  }
}

TEST_F(AllOrNothingTest, ADiskThatFillsUpDuringTheWideningChangesNoGameFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string disk = root_ + "disk/";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64m") != 0) {
    GTEST_SKIP() << "can't mount a tmpfs here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string game = MakeGame("disk/game");
  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 800x600").exitStatus, 0);
  const Files before = Snapshot(game);
  // Room for about two of the seven widened backgrounds.
  struct statvfs usage;
  ASSERT_EQ(statvfs(disk.c_str(), &usage), 0);
  const unsigned long used = (usage.f_blocks - usage.f_bfree) * usage.f_frsize;
  const std::string size = "size=" + std::to_string(used + 1000 * 1000);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, size.c_str()), 0);

  CommandResult run = Cli("--game-dir " + Quote(game) + " 2560x1440");

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("Can't write " + game + kBackground), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Done!"), std::string::npos) << run.out;
  EXPECT_TRUE(Snapshot(game) == before) << "every game file as it was, no temporary left";
}

// The output's reader goes away before the run writes its first line: the
// run must not be killed between two renames, and it says what was lost.
TEST_F(AllOrNothingTest, AClosedOutputPipeStillGivesAPatchedFolder) {
  const Files expected = CleanRun("1920x1080");
  const std::string game = MakeGame();
  const std::string status = root_ + "status";

  RunCommand("{ sleep 0.3; " + CliCommand(game, "1920x1080") + "; echo $? > " + Quote(status) +
             "; } | true");

  EXPECT_EQ(ReadText(status), "3\n");
  EXPECT_TRUE(Snapshot(game) == expected);

  const std::string again = MakeGame("head");
  CommandResult head = RunCommand(CliCommand(again, "1920x1080") + " | head -n1");
  EXPECT_EQ(head.out, "Patching resources...\n");
  EXPECT_TRUE(Snapshot(again) == expected);
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(AllOrNothingTest, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
  const std::string game = root_ + "private/";
  CommandResult made = RunCommand("umask 027; " + Quote(MWP_SAMPLE_GAME_PATH) + " " + Quote(game));
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  EXPECT_EQ(ModeOf(game + "Morvessan.exe"), 0640u);
  EXPECT_EQ(ModeOf(game + "data"), 0750u);
  const std::string background = game + kBackground + "Background 01.seq16";
  ASSERT_EQ(chmod(background.c_str(), 0604), 0);

  CommandResult run = RunCommand("umask 077; " + CliCommand(game, "1920x1080"));

  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ModeOf(game + "Backup"), 0700u);
  EXPECT_EQ(ModeOf(game + "Backup/Morvessan.exe"), 0640u) << "a backup keeps its file's mode";
  EXPECT_EQ(ModeOf(background), 0604u);
  EXPECT_EQ(ModeOf(game + "Morvessan.exe"), 0640u);
}

// Temporary files of an interrupted run, in this version's pattern and in the
// one of earlier versions, are removed; other files stay.
TEST_F(AllOrNothingTest, LeftoversOfInterruptedRunsAreRemoved) {
  const Files expected = CleanRun("1920x1080");
  const std::string game = MakeGame();
  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1920x1080").exitStatus, 0);
  const std::vector<std::string> leftovers = {
      ".Morvessan.exe.mwp-tmp123456", "Backup/.Background 01.seq16.mwp-tmp000001",
      kBackground + ".Background 02.seq16.tmp98765", "Backup/.Morvessan.exe.tmp5",
      // A first run's backups, stopped before they became Backup/.
      ".Backup.mwp-tmp000002/Morvessan.exe", ".Backup.mwp-tmp000002/.Morvessan.CFG.mwp-tmp000003"};
  ASSERT_EQ(mkdir((game + ".Backup.mwp-tmp000002").c_str(), 0755), 0);
  for (const std::string& name : leftovers) WriteText(game + name, "partial");
  WriteText(game + "notes.tmp1", "the player's own file");

  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1920x1080").exitStatus, 0);

  Files after = Snapshot(game);
  EXPECT_EQ(after.count("notes.tmp1"), 1u);
  after.erase("notes.tmp1");
  EXPECT_TRUE(after == expected);
}

// A swap that was cut off leaves its mark in Backup/: the next run or undo
// says so, completes the folder, and takes the mark away.
TEST_F(AllOrNothingTest, ASwapThatWasCutOffIsSaidAndCompleted) {
  const Files expected = CleanRun("1920x1080");
  const std::string game = MakeGame();
  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1280x720").exitStatus, 0);
  const Files original = Snapshot(MakeGame("original"));
  struct Case {
    const char* arguments;
    const char* said;
  };
  const Case cases[] = {
      {" 1920x1080", "; this run completes it.\n"},
      {" --restore", "; this undo puts the game's own files back.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    WriteText(game + "Backup/Swap in progress.txt", "as a killed swap leaves it");

    CommandResult run = Cli("--game-dir " + Quote(game) + c.arguments);

    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.rfind("A run of this tool was cut off here before it finished: some game "
                            "files are new and others not" +
                                std::string(c.said),
                            0),
              0u)
        << run.out;
    EXPECT_FALSE(Snapshot(game + "Backup").count("Swap in progress.txt"));
  }
  Files restored = Snapshot(game);
  for (auto it = restored.begin(); it != restored.end();) {
    it = it->first.rfind("Backup/", 0) == 0 ? restored.erase(it) : std::next(it);
  }
  EXPECT_TRUE(restored == original) << "the undo puts back the game's own files";
  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1920x1080").exitStatus, 0);
  EXPECT_TRUE(Snapshot(game) == expected);
}

}  // namespace
}  // namespace mwp::cli_test
