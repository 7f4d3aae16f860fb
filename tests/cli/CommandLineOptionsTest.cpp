// The options of the command line and the messages that say why it cannot go
// on: each with the exit status and the text that a script or a user sees.

#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

const std::string kDoneLog = "Patching resources...\nPatching EXE...\nDone!\n";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CommandLineOptionsTest : public GameFolderTest {};

TEST_F(CommandLineOptionsTest, VersionIsTheOneTheBuildWroteDown) {
  const std::string versionFile = ReadText(MWP_BINARY_DIR "/version.txt");
  ASSERT_EQ(versionFile.rfind("MWP_VERSION=", 0), 0u) << versionFile;
  const std::string version = versionFile.substr(12, versionFile.find('\n') - 12);
  ASSERT_FALSE(version.empty());

  CommandResult run = Cli("--version");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "morvessan-widescreen-cli " + version + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Contains(Cli("--help").out, "--version"));
}

// Help is read before anything else, even before an argument in error; the
// version before everything but help. Neither touches the game folder.
TEST_F(CommandLineOptionsTest, HelpAndVersionWinWhereverTheyStand) {
  const std::string game = MakeGame();
  const auto before = Snapshot(game);
  const std::string gameDir = "--game-dir " + Quote(game) + " ";
  struct Case {
    std::string arguments;
    std::string expectedStart;
  };
  const Case cases[] = {
      {"--bogus --help", "usage: "},
      {gameDir + "1024x768 --help", "usage: "},
      {"--list-modes 1024x768 -h", "usage: "},
      {"--version --help", "usage: "},
      {"799x600 --windowed --help", "usage: "},
      {gameDir + "1024x768 --version", "morvessan-widescreen-cli "},
      {"--version --bogus", "morvessan-widescreen-cli "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    CommandResult run = Cli(c.arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out.rfind(c.expectedStart, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(Snapshot(game) == before);
}

// What a command line does, as its exit status and the start of each of its
// two outputs ("" for an output that must stay empty).
struct Outcome {
  int exitStatus;
  std::string outStart;
  std::string errStart;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.exitStatus == b.exitStatus && a.outStart == b.outStart && a.errStart == b.errStart;
}

// A usage error: the problem, then the usage text.
Outcome Refused(const std::string& problem) {
  return {2, "", "morvessan-widescreen-cli: " + problem + "\n\nusage: morvessan-widescreen-cli"};
}

// Every two arguments together, in either order, in a folder without the
// game and without a display or a game library to find: accepted, each does
// what it does alone and fails where the folder lets it, or refused with the
// reason and exit status 2.
TEST_F(CommandLineOptionsTest, EveryTwoArgumentsGoTogetherOrAreRefusedWithTheReason) {
  const std::string empty = root_ + "empty/";
  ASSERT_EQ(RunCommand("mkdir " + Quote(empty)).exitStatus, 0);
  const std::string arguments[] = {
      "1024x768",     "--game-dir " + Quote(empty),
      "--windowed",   "--restore",
      "--list-modes", "--list-games",
      "--help",       "--version",
  };
  const Outcome run{1, "The folder searched for it: " + empty + "\n",
                    "Error! Morvessan.exe not found!\n"};
  const Outcome undo{1, "", "Error! " + empty + "Backup/ not found: "};
  const Outcome modes{1, "", "morvessan-widescreen-cli: cannot list the display modes: "};
  const Outcome games{0, "", ""};
  const Outcome help{0, "usage: morvessan-widescreen-cli", ""};
  const Outcome version{0, "morvessan-widescreen-cli " MWP_VERSION "\n", ""};
  const Outcome noSize = Refused("no resolution given");
  const Outcome twoSizes = Refused("more than one resolution given");
  const Outcome noRestore = Refused("--restore takes no resolution and no --windowed");
  const Outcome noModes = Refused("--list-modes takes no other arguments");
  const Outcome noGames = Refused("--list-games takes no other arguments");
  // In the order of `arguments`, down and across.
  const Outcome* const kTogether[8][8] = {
      {&twoSizes, &run, &run, &noRestore, &noModes, &noGames, &help, &version},
      {&run, &noSize, &noSize, &undo, &noModes, &noGames, &help, &version},
      {&run, &noSize, &noSize, &noRestore, &noModes, &noGames, &help, &version},
      {&noRestore, &undo, &noRestore, &undo, &noModes, &noGames, &help, &version},
      {&noModes, &noModes, &noModes, &noModes, &modes, &noModes, &help, &version},
      {&noGames, &noGames, &noGames, &noGames, &noModes, &games, &help, &version},
      {&help, &help, &help, &help, &help, &help, &help, &help},
      {&version, &version, &version, &version, &version, &version, &help, &version},
  };
  const std::string cli = "cd " + Quote(empty) + " && env -u DISPLAY HOME=" + Quote(empty) +
                          " WINEPREFIX=" + Quote(empty) + " " + Quote(MWP_CLI_PATH) + " ";
  for (size_t first = 0; first < 8; ++first) {
    for (size_t second = 0; second < 8; ++second) {
      const std::string commandLine = arguments[first] + " " + arguments[second];
      SCOPED_TRACE(commandLine);
      const Outcome& expected = *kTogether[first][second];
      ASSERT_TRUE(expected == *kTogether[second][first]) << "the table must not hang on the order";
      const CommandResult result = RunCommand(cli + commandLine);
      EXPECT_EQ(result.exitStatus, expected.exitStatus) << result.err;
      EXPECT_EQ(result.out.substr(0, expected.outStart.size()), expected.outStart);
      EXPECT_EQ(result.err.substr(0, expected.errStart.size()), expected.errStart);
      if (expected.outStart.empty()) {
        EXPECT_EQ(result.out, "");
      }
      if (expected.errStart.empty()) {
        EXPECT_EQ(result.err, "");
      }
    }
  }
  EXPECT_EQ(RunCommand("ls -A " + Quote(empty)).out, "") << "no argument made anything";
}

// "1280X720" is "1280x720": the same files after the run, the same log.
TEST_F(CommandLineOptionsTest, ACapitalXIsTheSameSize) {
  const std::string lower = MakeGame("lower");
  const std::string upper = MakeGame("upper");
  ASSERT_EQ(Cli("--game-dir " + Quote(lower) + " 1280x720").exitStatus, 0);
  CommandResult run = Cli("--game-dir " + Quote(upper) + " 1280X720");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, kDoneLog);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Snapshot(upper) == Snapshot(lower));
}

// "/?" asks for help on Windows only, and a quote there is a mistake of the
// command line's splitting; here the one is no option and the other a letter
// that a folder's name may hold.
TEST_F(CommandLineOptionsTest, WindowsWaysOfWritingMeanNothingSpecialHere) {
  CommandResult question = Cli("/?");
  EXPECT_EQ(question.exitStatus, 2);
  EXPECT_EQ(question.out, "");
  EXPECT_TRUE(Contains(question.err, "not \"/?\"")) << question.err;

  const std::string quoted = root_ + "Exit\" 1280x720";
  CommandResult run = Cli("--game-dir " + Quote(quoted) + " --restore");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "Error! The game folder " + quoted + " does not exist!\n");
}

TEST_F(CommandLineOptionsTest, DoubleDashEndsTheOptions) {
  // After "--" an option is an operand: here a resolution, and not a valid one.
  for (const char* arguments : {"-- --help", "-- --version", "1024x768 -- --windowed"}) {
    SCOPED_TRACE(arguments);
    CommandResult run = Cli(arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, "usage: morvessan-widescreen-cli")) << run.err;
  }
  CommandResult minus = Cli("-- --windowed");
  EXPECT_TRUE(Contains(minus.err, "not \"--windowed\"")) << minus.err;

  const std::string game = MakeGame();
  CommandResult run = Cli("--game-dir " + Quote(game) + " -- 1024x768");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, kDoneLog);
}

TEST_F(CommandLineOptionsTest, LeadingZerosDoNotCount) {
  const std::string game = MakeGame();
  CommandResult run = Cli("--game-dir " + Quote(game) + " 0001024x000768");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, kDoneLog);
  const std::string config = ReadText(game + "Morvessan.CFG");
  EXPECT_TRUE(Contains(config, "Screen Width=1024\r\n")) << config;
  EXPECT_TRUE(Contains(config, "Screen Height=768\r\n")) << config;

  // The smallest size, written with more zeros than the old five-digit limit
  // let through, is accepted; the range checks still hold with zeros.
  const auto before = Snapshot(game);
  for (const char* arguments : {"0000000799x600", "000800x0000599", "00016385x600", "0x600",
                                "000x600", "800x00000000000"}) {
    SCOPED_TRACE(arguments);
    CommandResult refused = Cli("--game-dir " + Quote(game) + " " + arguments);
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_TRUE(Contains(refused.err, "resolution must be")) << refused.err;
  }
  EXPECT_TRUE(Snapshot(game) == before);
  CommandResult smallest = Cli("--game-dir " + Quote(game) + " 000800x000600");
  EXPECT_EQ(smallest.exitStatus, 0) << smallest.err;
  EXPECT_TRUE(Contains(ReadText(game + "Morvessan.CFG"), "Screen Width=800\r\n"));
}

TEST_F(CommandLineOptionsTest, AGameFolderThatIsMissingOrAFileIsNamed) {
  const std::string missing = root_ + "no such folder";
  CommandResult run = Cli("--game-dir " + Quote(missing) + " 1024x768");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error! The game folder " + missing + " does not exist!\n");
  EXPECT_NE(RunCommand("test -e " + Quote(missing)).exitStatus, 0) << "nothing is created";

  const std::string file = root_ + "Morvessan.exe";
  WriteText(file, "MZ");
  run = Cli("--game-dir " + Quote(file) + " 1024x768");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error! The game folder " + file + " is a file, not a folder!\n");
  EXPECT_EQ(ReadText(file), "MZ");
}

// A name longer than the system allows is no missing folder, and neither is
// a game file behind such a name: the message gives the system's reason.
TEST_F(CommandLineOptionsTest, APathTooLongForTheSystemSaysSo) {
  const std::string tooLong = root_ + std::string(300, 'a');
  for (const std::string& arguments : {"--game-dir " + Quote(tooLong) + " 1024x768",
                                       "--game-dir " + Quote(tooLong) + " --restore"}) {
    CommandResult run = Cli(arguments);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "Error! Can't look up " + tooLong + ": File name too long\n");
  }
}

// An empty list with status 0 means a display without modes of 16 bits and at
// least 800x600; a display that cannot be asked must not look like that.
TEST_F(CommandLineOptionsTest, ListModesWithoutADisplayToAskFailsWithTheReason) {
  const std::string cli = Quote(MWP_CLI_PATH);
  struct Case {
    std::string environment;
    std::string reason;
  };
  const Case cases[] = {
      {"env -u DISPLAY", "DISPLAY is not set"},
      {"env DISPLAY=:4095", "the X display \":4095\" cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    CommandResult run = RunCommand(c.environment + " " + cli + " --list-modes");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("morvessan-widescreen-cli: cannot list the display modes: ", 0), 0u)
        << run.err;
    EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
  }
}

// An X server without the extension that reports modes: a private Xvfb,
// started with it switched off. The X library's own leak in that case is not
// the tool's, so the leak checker (in a sanitizer build) is told to pass it.
TEST_F(CommandLineOptionsTest, ListModesOnADisplayThatCannotReportModesFailsWithTheReason) {
  if (RunCommand("command -v Xvfb").exitStatus != 0) GTEST_SKIP() << "Xvfb is not installed";
  const std::string displayFile = Quote(root_ + "display");
  const std::string leaks = Quote(MWP_SOURCE_DIR "/tests/cli/x-leaks.supp");
  const std::string startServer = "Xvfb -displayfd 3 -nolisten tcp -extension RANDR 3>" +
                                  displayFile + " >/dev/null 2>&1 & server=$!; ";
  const std::string awaitServer =
      "for i in $(seq 1 300); do [ -s " + displayFile + " ] && break; sleep 0.1; done; ";
  const std::string listModes = "DISPLAY=:$(cat " + displayFile +
                                ") LSAN_OPTIONS=suppressions=" + leaks + " " + Quote(MWP_CLI_PATH) +
                                " --list-modes; status=$?; ";
  const std::string stopServer = "kill $server; wait $server; exit $status";
  CommandResult run = RunCommand(startServer + awaitServer + listModes + stopServer);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(Contains(run.err, "cannot list the display modes: the X display \":")) << run.err;
  EXPECT_TRUE(Contains(run.err, "cannot report display modes: it lacks the RandR extension"))
      << run.err;
}

}  // namespace
}  // namespace mwp::cli_test
