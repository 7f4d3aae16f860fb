// The Windows build of the command line, run under Wine, must leave a game
// folder byte for byte as this build leaves it, also in a folder whose name
// has letters beyond ASCII, but for one line of the record that only Windows
// has cause to write. scripts/test-windows.sh runs this test with the
// Windows program and Wine's loader in MWP_WINDOWS_CLI and MWP_WINE.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

// The paths that one tree has and the other lacks, or holds with other bytes.
std::vector<std::string> Differences(const Files& expected, const Files& actual) {
  std::vector<std::string> differences;
  for (const auto& [path, bytes] : expected) {
    auto found = actual.find(path);
    if (found == actual.end()) {
      differences.push_back("missing: " + path);
    } else if (found->second != bytes) {
      differences.push_back("different: " + path);
    }
  }
  for (const auto& [path, bytes] : actual) {
    if (expected.count(path) == 0) differences.push_back("extra: " + path);
  }
  return differences;
}

// The path as a Windows program under Wine names it: through the drive that
// Wine maps to the root folder.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The files without the one line that only Windows writes into the record:
// that Windows kept no copy of the configuration in the player's VirtualStore
// at the first run, a thing this system does not have. It must be there once.
Files WithoutWindowsOnlyRecordLine(Files files) {
  const auto record = files.find("Backup/Backup record.txt");
  if (record == files.end()) return files;
  std::string text(record->second.begin(), record->second.end());
  const std::string line = "# absent VirtualStore Morvessan.CFG\n";
  const size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos) return files;
  text.erase(at, line.size());
  EXPECT_EQ(text.find(line), std::string::npos) << "twice";
  record->second.assign(text.begin(), text.end());
  return files;
}

class WindowsCommandLineTest : public GameFolderTest {};

TEST_F(WindowsCommandLineTest, LeavesTheSameFolderAsThisBuildAfterEachRunOfASeries) {
  const char* windowsCli = std::getenv("MWP_WINDOWS_CLI");
  const char* wine = std::getenv("MWP_WINE");
  if (windowsCli == nullptr || wine == nullptr) {
    GTEST_SKIP() << "MWP_WINDOWS_CLI and MWP_WINE are unset; scripts/test-windows.sh sets them";
  }
  const std::string linuxGame = MakeGame("linux");
  const std::vector<std::string> windowsGames = {MakeGame("game"), MakeGame("Morvessan Édition")};
  for (const std::string& game : windowsGames) {
    ASSERT_TRUE(Differences(Snapshot(linuxGame), Snapshot(game)).empty());
  }

  for (const char* arguments : {"1920x1080", "800x600", "--windowed 2560x1440"}) {
    SCOPED_TRACE(arguments);
    const CommandResult onLinux = Cli("--game-dir " + Quote(linuxGame) + " " + arguments);
    ASSERT_EQ(onLinux.exitStatus, 0) << onLinux.err;
    const Files expected = Snapshot(linuxGame);
    for (const std::string& game : windowsGames) {
      SCOPED_TRACE(game);
      const CommandResult onWindows =
          RunCommand(Quote(wine) + " " + Quote(windowsCli) + " --game-dir " +
                     Quote(WindowsPath(game)) + " " + arguments);
      EXPECT_EQ(onWindows.exitStatus, onLinux.exitStatus) << onWindows.err;
      EXPECT_EQ(WithoutCarriageReturns(onWindows.out), onLinux.out);
      EXPECT_EQ(onWindows.err, "");
      EXPECT_EQ(Differences(expected, WithoutWindowsOnlyRecordLine(Snapshot(game))),
                std::vector<std::string>{});
    }
  }
}

// Started from a terminal, the program writes to a Windows console, which
// shows its own code page unless told in UTF-16: the terminal must show the
// folder's letters as they are, not "MÃ¶rvessan".
TEST_F(WindowsCommandLineTest, AConsoleShowsTheLettersOfAFolderName) {
  const char* windowsCli = std::getenv("MWP_WINDOWS_CLI");
  const char* wine = std::getenv("MWP_WINE");
  if (windowsCli == nullptr || wine == nullptr) {
    GTEST_SKIP() << "MWP_WINDOWS_CLI and MWP_WINE are unset; scripts/test-windows.sh sets them";
  }
  if (RunCommand("command -v script").exitStatus != 0) GTEST_SKIP() << "script is not installed";
  const std::string missing = WindowsPath(root_ + "M\xC3\xB6rvessan \xE6\xB8\xB8\xE6\x88\x8F");
  // script gives the program a terminal of its own; Wine makes that its console.
  const CommandResult shown = RunCommand("script -qec " +
                                         Quote(Quote(wine) + " " + Quote(windowsCli) +
                                               " --game-dir " + Quote(missing) + " --restore") +
                                         " /dev/null");
  EXPECT_EQ(shown.exitStatus, 1) << shown.out;
  // The terminal's control sequences (the cursor hidden and shown) aside.
  std::string text;
  for (size_t i = 0; i < shown.out.size(); ++i) {
    if (shown.out[i] == '\x1b' && i + 1 < shown.out.size() && shown.out[i + 1] == '[') {
      i += 2;
      while (i < shown.out.size() && !std::isalpha(static_cast<unsigned char>(shown.out[i]))) ++i;
    } else if (shown.out[i] != '\r') {
      text.push_back(shown.out[i]);
    }
  }
  EXPECT_NE(text.find("Error! The game folder " + missing + " does not exist!\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace mwp::cli_test
