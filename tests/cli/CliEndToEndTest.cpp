// The whole patch run through the command line, on sample game folders.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

// These paths are relative to the game folder. They serve both as keys of the map that Snapshot
// returns and as suffixes to the folder's path, which already ends in a slash.
const std::string kTextWindow = "data/Cache/Resources/Interface/HUD Pieces/Text Window/";
const std::string kTop = kTextWindow + "HUD Text Window Top.frm16";
const std::string kBottom = kTextWindow + "HUD Text Window Bottom.frm16";
const std::string kLayout = "data/Resources/Interface/HUD Pieces/Hud Background.txt";
const std::string kLayoutWithoutLion =
    "data/Resources/Interface/HUD Pieces/Hud Background Without Lion.txt";
const std::string kBackgrounds = "data/Cache/Resources/Main Menu/Painted Backgrounds/";
const std::string kBackground1 = kBackgrounds + "Background 01.seq16";
// Tests compare this with the whole of standard output, so a run that prints one more line, or the
// same lines in another order, fails them.
const std::string kDoneLog = "Patching resources...\nPatching EXE...\nDone!\n";

// The game files that are saved into Backup/, by their path in the game folder.
const char* const kBackedUp[] = {
    "Morvessan.exe",
    "data/Cache/Resources/Interface/HUD Pieces/Text Window/HUD Text Window Bottom.frm16",
    "data/Cache/Resources/Interface/HUD Pieces/Text Window/HUD Text Window Top.frm16",
    "data/Cache/Resources/Interface/HUD Pieces/Hud Background.frm16",
    "data/Cache/Resources/Interface/HUD Pieces/Hud Background Without Lion.frm16",
    "data/Resources/Interface/HUD Pieces/Hud Background.txt",
    "data/Resources/Interface/HUD Pieces/Hud Background Without Lion.txt",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 01.seq16",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 02.seq16",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 03.seq16",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 04.seq16",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 05.seq16",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 06.seq16",
    "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 07.seq16",
};

// A path without a slash comes back whole: rfind gives npos, and npos + 1 wraps round to 0.
// "Morvessan.exe" relies on this.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

using Files = std::map<std::string, std::vector<uint8_t>>;

// Each backup holds exactly the game's file as it was before the first run.
// Each backup is the game's own file, and the record of them passes
// sha256sum's own check, as a person would run it by hand.
void ExpectBackupsAreOriginals(const std::string& game, const Files& original) {
  // Backup/ is flat, so a file is looked up there by its last name alone. This works because no
  // two entries of kBackedUp share a last name; a new entry must keep to that.
  for (const char* path : kBackedUp) {
    EXPECT_EQ(ReadBytes(game + "Backup/" + BaseName(path)), original.at(path)) << path;
  }
  // The names in the record are looked up from the current directory, hence the cd. With --strict
  // a badly formed line also gives a failing exit status, not just a digest that differs.
  CommandResult check =
      RunCommand("cd " + Quote(game + "Backup") + " && sha256sum --strict -c 'Backup record.txt'");
  EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
  EXPECT_EQ(check.out.find("FAILED"), std::string::npos) << check.out;
}

class CliTest : public GameFolderTest {};

// Checks one run from end to end: the exact log, the backups, then sample values in each kind of
// file that the run rewrites. The originals are read before the run, as they are the measure for
// the backups and for the untouched start of the executable.
TEST_F(CliTest, FirstRunPatchesEveryFileAndKeepsTheOriginalsInBackup) {
  std::string game = MakeGame();
  Files original = Snapshot(game);

  CommandResult run = Cli("--game-dir " + Quote(game) + " 1024x768");

  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, kDoneLog);
  EXPECT_EQ(run.err, "");
  ExpectBackupsAreOriginals(game, original);

  std::vector<uint8_t> exe = ReadBytes(game + "Morvessan.exe");
  ASSERT_EQ(exe.size(), original.at("Morvessan.exe").size());
  EXPECT_EQ(Load32(exe, 0x318780), 1u);    // fullscreen
  EXPECT_EQ(Load32(exe, 0x8F2E5), 1024u);  // a width of the value table
  // At 1024 wide this is 1024 - 461 = 563, so a patch that wrote the plain width here would be
  // noticed.
  EXPECT_EQ(Load32(exe, 0x1877AB), 563u);  // W - 461 of the hand-coded patches
  EXPECT_EQ(Load16(ReadBytes(game + kTop), 6), 624);
  std::vector<uint8_t> bottom = ReadBytes(game + kBottom);
  EXPECT_EQ(Load16(bottom, 6), 624);
  // The value is negative and Load16 is compared with its unsigned form: 51 - 768 = -717, and
  // 65536 - 717 = 64819 = 0xFD33.
  EXPECT_EQ(Load16(bottom, 4), 0xFD33);  // 51 - 768
  std::vector<uint8_t> background = ReadBytes(game + kBackground1);
  // The size stands in this file twice, as 32-bit values at 86 and 90 and as 16-bit values at 95 +
  // 6 and 95 + 8. Both places must agree with the chosen resolution.
  EXPECT_EQ(Load32(background, 86), 1024u);
  EXPECT_EQ(Load32(background, 90), 768u);
  EXPECT_EQ(Load16(background, 95 + 6), 1024);
  EXPECT_EQ(Load16(background, 95 + 8), 768);
  for (const std::string& layout : {kLayout, kLayoutWithoutLion}) {
    std::string text = ReadText(game + layout);
    EXPECT_EQ(text.size(), 192u);
    // rfind with position 0 can only match at the very start, so this asks whether the text begins
    // with the header, line ends included.
    EXPECT_EQ(text.rfind("CStandAloneFrame\r\n{\r\n\tRun Length Encode=1\r\n", 0), 0u);
  }
  std::string config = ReadText(game + "Morvessan.CFG");
  EXPECT_NE(config.find("Screen Width=1024\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("Screen Height=768\r\n"), std::string::npos) << config;
  // Settings that have nothing to do with the resolution, and the section after them, must survive
  // the rewriting with their order and CRLF line ends.
  EXPECT_NE(config.find("Music Volume=80\r\n\r\n[Keys]\r\nPause=P\r\n"), std::string::npos);
  // The rows and patches write nowhere near the start of the file.
  EXPECT_TRUE(std::equal(exe.begin(), exe.begin() + 0x8F000, original.at("Morvessan.exe").begin()));
}

// The first run differs from the second in both size and screen mode, so anything it left behind
// would show. Widening files that are already widened, for instance, would give other bytes than
// the single run in the second folder.
TEST_F(CliTest, ASecondRunStartsAgainFromTheBackups) {
  std::string twice = MakeGame("twice");
  std::string once = MakeGame("once");

  ASSERT_EQ(Cli("--game-dir " + Quote(twice) + " 1024x768").exitStatus, 0);
  CommandResult second = Cli("--game-dir " + Quote(twice) + " --windowed 1280x720");
  CommandResult clean = Cli("--game-dir " + Quote(once) + " --windowed 1280x720");

  ASSERT_EQ(second.exitStatus, 0) << second.err;
  ASSERT_EQ(clean.exitStatus, 0) << clean.err;
  EXPECT_EQ(Load32(ReadBytes(twice + "Morvessan.exe"), 0x318780), 0u);
  // The snapshots take in Backup/ as well, so this also proves that the second run did not replace
  // the original backups with patched files.
  EXPECT_TRUE(Snapshot(twice) == Snapshot(once))
      << "a run after another run must give exactly the files of a clean run";
}

// The wider run comes first so that the images really have been changed. At 800x600 the top piece
// and the backgrounds must then equal the game's own, byte for byte, while the bottom piece and
// the executable still receive values.
TEST_F(CliTest, ARunAt800AfterAWiderRunPutsTheGamesOwnImagesBack) {
  std::string game = MakeGame();
  Files original = Snapshot(game);
  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1280x1024").exitStatus, 0);

  CommandResult run = Cli("--game-dir " + Quote(game) + " 800x600");

  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadBytes(game + kTop), original.at(kTop));
  std::vector<uint8_t> bottom = ReadBytes(game + kBottom);
  std::vector<uint8_t> expected = original.at(kBottom);
  // Only these two bytes may differ from the original, low byte first: 51 - 600 = -549, and 65536
  // - 549 = 64987 = 0xFDDB.
  expected[4] = 0xDB;  // 51 - 600
  expected[5] = 0xFD;
  EXPECT_EQ(bottom, expected);
  for (int i = 1; i <= 7; ++i) {
    std::string path = kBackgrounds + "Background 0" + std::to_string(i) + ".seq16";
    EXPECT_EQ(ReadBytes(game + path), original.at(path)) << path;
  }
  EXPECT_EQ(Load32(ReadBytes(game + "Morvessan.exe"), 0x8F2E5), 800u);
}

// One way to make a game folder unfit, with the exact text that the run must then print. The
// prepare step is a plain function pointer, so its lambdas cannot capture anything and get the
// folder as their argument.
struct Refusal {
  const char* name;
  void (*prepare)(const std::string& game);
  const char* message;   // "%s" stands for the game folder
  const char* out = "";  // what the log says, likewise
};

const Refusal kRefusals[] = {
    {"DataDatPresent", [](const std::string& g) { WriteText(g + "data.dat", "archive"); },
     "Error! File data.dat must be extracted and renamed/deleted!\n"},
    {"DataDatSpeltInCapitals", [](const std::string& g) { WriteText(g + "DATA.DAT", "archive"); },
     "Error! File DATA.DAT must be extracted and renamed/deleted!\n"},
    {"DataDatBeforeMissingExecutable",
     [](const std::string& g) {
       // Two faults at once: the expected message names only data.dat, which pins down that the
       // archive is checked before the executable.
       WriteText(g + "data.dat", "archive");
       unlink((g + "Morvessan.exe").c_str());
     },
     "Error! File data.dat must be extracted and renamed/deleted!\n"},
    {"ExecutableMissing", [](const std::string& g) { unlink((g + "Morvessan.exe").c_str()); },
     "Error! Morvessan.exe not found!\n", "The folder searched for it: %s\n"},
    {"ExecutableIsAFolder",
     [](const std::string& g) {
       // The file has to go first, since mkdir fails when the name is already taken.
       unlink((g + "Morvessan.exe").c_str());
       mkdir((g + "Morvessan.exe").c_str(), 0755);
     },
     "Error! %sMorvessan.exe is a folder, not the game's Morvessan.exe!\n"},
    {"FileNamedBackupBlocksTheFolder", [](const std::string& g) { WriteText(g + "Backup", "x"); },
     "Error! Can't create directory: %sBackup/ (a file of that name is in the way). Nothing was "
     "changed.\n"},
    {"BackgroundAndItsBackupMissing",
     [](const std::string& g) { unlink((g + kBackgrounds + "Background 03.seq16").c_str()); },
     "Error! %s"
     "data/Cache/Resources/Main Menu/Painted Backgrounds/Background 03.seq16 "
     "not found, and %sBackup/Background 03.seq16 holds no backup of it! Nothing was changed.\n"},
};

TEST_F(CliTest, RefusalsComeInTheirOrderAndChangeNothing) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    // The case's name is also its folder's name, so each case starts from a fresh game and none
    // sees what an earlier one did.
    std::string game = MakeGame(refusal.name);
    refusal.prepare(game);
    // Taken after prepare, so that the damage done on purpose counts as the state to be kept.
    Files before = Snapshot(game);

    CommandResult run = Cli("--game-dir " + Quote(game) + " 1024x768");

    EXPECT_EQ(run.exitStatus, 1);
    std::string expected = refusal.message;
    std::string expectedOut = refusal.out;
    for (std::string* text : {&expected, &expectedOut}) {
      // Replaces each "%s", as a message can name the folder twice. The loop ends because the
      // folder's path does not itself contain "%s".
      for (size_t at; (at = text->find("%s")) != std::string::npos;) text->replace(at, 2, game);
    }
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(run.err, expected);
    Files after = Snapshot(game);
    EXPECT_TRUE(after == before);
  }
}

// The name alone must not cause a refusal: the same name on a regular file stops the run, on a
// directory it does not.
TEST_F(CliTest, AFolderNamedDataDatIsNoArchive) {
  std::string game = MakeGame();
  ASSERT_EQ(mkdir((game + "data.dat").c_str(), 0755), 0);
  CommandResult run = Cli("--game-dir " + Quote(game) + " 1024x768");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, kDoneLog);
}

TEST_F(CliTest, AReadOnlyConfigurationLosesTheMarkAndIsWritten) {
  std::string game = MakeGame();
  ASSERT_EQ(chmod((game + "Morvessan.CFG").c_str(), 0444), 0);

  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1280x720").exitStatus, 0);

  struct stat info;
  ASSERT_EQ(stat((game + "Morvessan.CFG").c_str(), &info), 0);
  // 0444 becomes 0644: the owner gains the right to write, and the other bits stay as they were.
  // Checking the mode makes the test meaningful for root too, whom the read-only mark would not
  // stop.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  std::string config = ReadText(game + "Morvessan.CFG");
  EXPECT_NE(config.find("Screen Width=1280\r\nScreen Height=720\r\n"), std::string::npos);
}

TEST_F(CliTest, AMissingConfigurationIsCreated) {
  std::string game = MakeGame();
  ASSERT_EQ(unlink((game + "Morvessan.CFG").c_str()), 0);

  ASSERT_EQ(Cli("--game-dir " + Quote(game) + " 1280x720").exitStatus, 0);

  // The whole file is compared: a new configuration holds the section and the two size keys and no
  // invented defaults.
  EXPECT_EQ(ReadText(game + "Morvessan.CFG"),
            "[Options]\r\nScreen Width=1280\r\nScreen Height=720\r\n");
}

TEST_F(CliTest, AGameFileThatCannotBeReadEndsTheRunWithoutDone) {
  std::string game = MakeGame();
  Files original = Snapshot(game);
  const std::string hudBackground =
      "data/Cache/Resources/Interface/HUD Pieces/Hud Background.frm16";
  // A folder in the file's place cannot be read by any user, whereas taking away the read
  // permission would not stop root.
  ASSERT_EQ(unlink((game + hudBackground).c_str()), 0);
  ASSERT_EQ(mkdir((game + hudBackground).c_str(), 0755), 0);

  CommandResult run = Cli("--game-dir " + Quote(game) + " 1024x768");

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out.find("Done!"), std::string::npos);
  EXPECT_NE(run.err.find(game + hudBackground), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("it is a folder, not a file"), std::string::npos) << run.err;
  // Nothing of the game was rewritten, and no backup is half there.
  EXPECT_EQ(ReadBytes(game + "Morvessan.exe"), original.at("Morvessan.exe"));
  // The layouts and the executable are compared with the originals because a failure on one file
  // must leave the others unpatched as well.
  EXPECT_EQ(ReadBytes(game + kLayout), original.at(kLayout));
  EXPECT_FALSE(Snapshot(game + "Backup").count("Hud Background.frm16"));
  for (const auto& [name, bytes] : Snapshot(game + "Backup")) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

TEST_F(CliTest, AReadOnlyExecutableIsRefusedBeforeAnythingChanges) {
  // Root may write to a file whatever its mode, so the refusal can only be seen when the tool runs
  // as an ordinary user, and only root can switch to one.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
  std::string game = MakeGame();
  // The other user must own the whole tree. Otherwise the run could fail for lack of rights on the
  // folders, and the read-only executable would not be what is tested.
  ASSERT_EQ(RunCommand("chown -R nobody " + Quote(root_)).exitStatus, 0);
  ASSERT_EQ(chmod((game + "Morvessan.exe").c_str(), 0444), 0);
  Files before = Snapshot(game);

  CommandResult run = Cli("--game-dir " + Quote(game) + " 1024x768", "nobody");

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error! Can't write " + game +
                         "Morvessan.exe: Permission denied. Nothing was changed.\n");
  EXPECT_TRUE(Snapshot(game) == before) << "not even a backup is made";
}

TEST_F(CliTest, UsageErrorsTouchNothing) {
  std::string game = MakeGame();
  Files before = Snapshot(game);
  // The sizes lie one step outside the limits, such as 799 and 16385, or are badly written. The
  // literal with the two hex escapes is split because a hex escape takes in all hex digits that
  // follow, and would swallow the "600".
  const char* const kBadArguments[] = {
      "799x600",
      "800x599",
      "16385x600",
      "800x16385",
      "800\xC3\x97"
      "600",
      "800x600x1",
      "+800x600",
      " 800x600",
      "800x-600",
      "800",
      "abc",
      "",
      "1024x768 1280x720",
      "--bogus 1024x768",
      "--game-dir",
  };
  for (const char* arguments : kBadArguments) {
    SCOPED_TRACE(arguments);
    // Arguments with a space inside stay unquoted, so the shell splits "1024x768 1280x720" in two.
    // One with a leading space is quoted to reach the tool with that space, and quoting also keeps
    // the empty string as an argument of its own.
    std::string quoted =
        std::string(arguments).find(' ') == std::string::npos || arguments[0] == ' '
            ? Quote(arguments)
            : arguments;
    // This option is passed alone, so that its missing value is the only thing wrong with the
    // command line.
    std::string commandLine = std::string(arguments) == "--game-dir"
                                  ? quoted
                                  : "--game-dir " + Quote(game) + " " + quoted;
    CommandResult run = Cli(commandLine);
    // Status 2 marks a mistake in the command line, against the 1 of a run that was refused
    // because of the folder.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("usage: morvessan-widescreen-cli"), std::string::npos);
  }
  EXPECT_TRUE(Snapshot(game) == before);
}

// Without an X server the listing fails: CommandLineOptionsTest.
TEST_F(CliTest, ListModesPrintsTheDialogsEntriesLargestFirst) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server: DISPLAY is unset";
  CommandResult listed = Cli("--list-modes");
  EXPECT_EQ(listed.exitStatus, 0);
  std::istringstream lines(listed.out);
  std::vector<std::pair<long, long>> sizes;
  for (std::string line; std::getline(lines, line);) {
    long width = 0, height = 0;
    char x = 0;
    std::istringstream entry(line);
    // Each line must read as number, "x", number. ASSERT ends the test at the first bad line, as
    // the checks below would only compare zeros or leftovers.
    ASSERT_TRUE(entry >> width >> x >> height && x == 'x') << line;
    EXPECT_GE(width, 800);
    EXPECT_GE(height, 600);
    sizes.emplace_back(width, height);
  }
  // An empty list would pass the order check below, so it is ruled out first.
  ASSERT_FALSE(sizes.empty());
  // Read from the back, the list must rise, so from the front it falls: by width, then by height
  // for equal widths. 1280x1024, 1280x720, 800x600 passes.
  EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
}

TEST_F(CliTest, HelpExplainsTheOptions) {
  CommandResult run = Cli("--help");
  EXPECT_EQ(run.exitStatus, 0);
  // Only the presence of these words is checked, so the help text can be reworded without touching
  // the test as long as they remain.
  for (const char* word :
       {"--game-dir", "--windowed", "--list-modes", "--list-games", "WIDTHxHEIGHT", "Exit"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace mwp::cli_test
