// The log that every run and undo of the command line adds its record to,
// for users to attach to a bug report.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/GameFolderFixture.h"
#include "support/RunLogRecord.h"

namespace mwp::cli_test {
namespace {

using testing_support::Labelled;
using testing_support::LoggedRecord;
using testing_support::LogReading;
using testing_support::ReadLog;
using testing_support::ShownStrays;

// What a shell says of the system, apart from the tool's own code.
std::string SystemSeenByTheShell() {
  CommandResult system = RunCommand(
      "printf '%s; %s' \"$(uname -srvm)\" \"$(. /etc/os-release; echo \"$PRETTY_NAME\")\"");
  EXPECT_EQ(system.exitStatus, 0) << system.err;
  return system.out;
}

class RunLogTest : public GameFolderTest {
 protected:
  std::string LogPath() const { return stateHome_ + "/morvessan-widescreen-patch/patch.log"; }
};

// A run, a refusal and an undo, each added to the log whose folder did not
// exist: the head, the pristine executable's length and digest (as sha256sum
// gives it), every line shown on standard output and every message on
// standard error, and the outcome.
TEST_F(RunLogTest, ARunARefusalAndAnUndoEachAddTheirRecord) {
  const std::string game = MakeGame();
  const CommandResult digest = RunCommand("cd " + Quote(game) + " && sha256sum Morvessan.exe");
  ASSERT_EQ(digest.exitStatus, 0);
  const std::string executable = std::to_string(ReadBytes(game + "Morvessan.exe").size()) +
                                 " bytes, SHA-256 " + digest.out.substr(0, 64) + "\n";
  const struct {
    const char* arguments;
    const char* request;
    std::string note;
    int exitStatus;
  } cases[] = {
      {"1024x768", "1024x768, fullscreen", "Pristine Morvessan.exe: " + executable, 0},
      // The run's own refusal, as the archive is still there.
      {"--windowed 01280x0720", "1280x720, windowed", "", 1},
      {"--restore", "undo, the original game files put back (--restore)",
       "Backup of Morvessan.exe: " + executable, 0},
  };
  const std::string head =
      "System: " + SystemSeenByTheShell() + "\nProgram: command line\nGame folder: " + game + "\n";
  std::string before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const bool refusal = c.exitStatus != 0;
    if (refusal) WriteText(game + "data.dat", "an archive");
    const CommandResult run = Cli("--game-dir " + Quote(game) + " " + c.arguments);
    if (refusal) std::remove((game + "data.dat").c_str());
    ASSERT_EQ(run.exitStatus, c.exitStatus) << run.err;
    ASSERT_NE(run.out + run.err, "");

    const std::string log = ReadText(LogPath());
    ASSERT_EQ(log.substr(0, before.size()), before) << "a record only adds";
    before = log;
    const LogReading reading = ReadLog(log);
    EXPECT_TRUE(reading.strays.empty()) << ShownStrays(reading);
    ASSERT_EQ(reading.records.size(), static_cast<size_t>(&c - cases + 1)) << log;
    const LoggedRecord& record = reading.records.back();
    EXPECT_TRUE(testing_support::IsRecordHead(record.head, MWP_VERSION)) << record.head;
    EXPECT_EQ(record.body, head + "Asked for: " + c.request + "\n" + c.note +
                               Labelled("Log: ", run.out) + Labelled("Message: ", run.err) +
                               "Outcome: " + (refusal ? "refused or failed" : "done") + "\n");
  }
}

// Many runs at once into one log, as a player's scripts or several dialogs
// may start them: conversions of folders of their own and refusals, whose
// records are written in two pieces around the message. Every line of the
// log belongs to one record, and every record has its head and its outcome.
TEST_F(RunLogTest, ManyRunsAtOnceEachLeaveAWholeRecord) {
  constexpr int kRuns = 48;
  constexpr int kConversions = 12;
  std::string script;
  std::vector<std::string> folders;
  for (int run = 0; run < kRuns; ++run) {
    const bool converts = run < kConversions;
    folders.push_back(converts ? MakeGame("game" + std::to_string(run))
                               : root_ + "missing" + std::to_string(run) + "/");
    script += Quote(MWP_CLI_PATH) + " --game-dir " + Quote(folders.back()) +
              " 1024x768 >/dev/null 2>&1 &\n";
  }
  const CommandResult runs =
      RunCommand("export XDG_STATE_HOME=" + Quote(stateHome_) + "\n" + script + "wait");
  ASSERT_EQ(runs.exitStatus, 0) << runs.err;

  const std::string log = ReadText(LogPath());
  const LogReading reading = ReadLog(log);
  EXPECT_TRUE(reading.strays.empty()) << ShownStrays(reading);
  ASSERT_EQ(reading.records.size(), static_cast<size_t>(kRuns));
  std::vector<int> recordsOf(kRuns, 0);
  for (const LoggedRecord& record : reading.records) {
    SCOPED_TRACE(record.mark);
    EXPECT_TRUE(testing_support::IsRecordHead(record.head, MWP_VERSION)) << record.head;
    EXPECT_TRUE(record.ended) << record.body;
    for (int run = 0; run < kRuns; ++run) {
      if (record.body.find("\nGame folder: " + folders[run] + "\n") == std::string::npos) continue;
      ++recordsOf[run];
      const std::string outcome = run < kConversions ? "done" : "refused or failed";
      const std::string last = "Outcome: " + outcome + "\n";
      ASSERT_GE(record.body.size(), last.size());
      EXPECT_EQ(record.body.substr(record.body.size() - last.size()), last) << record.body;
    }
  }
  EXPECT_EQ(recordsOf, std::vector<int>(kRuns, 1)) << "one record for each run";
}

TEST_F(RunLogTest, HelpNamesTheLog) {
  const CommandResult help = Cli("--help");
  ASSERT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("\nLog: " + LogPath() + "\n"), std::string::npos) << help.out;
}

// The log may be out of reach in many ways; none of them changes the run:
// its output, its exit status and the game folder's files are the same as
// those of a run beside it whose log is written.
TEST_F(RunLogTest, ALogOutOfReachLeavesTheRunAsItWouldBe) {
  // Root may write any folder: a folder out of the user's reach takes a run
  // as another user, which only root can start.
  const bool root = geteuid() == 0;
  const std::string user = root ? "nobody" : "";
  const struct {
    const char* name;
    const char* makeTheLogFail;  // a shell command in the state folder
    bool needsRoot;
  } cases[] = {
      {"a state folder the user may not write", "chown root . && chmod 755 .", true},
      {"a file where the tool's folder goes", "touch morvessan-widescreen-patch", false},
      {"a folder where the file goes", "mkdir -p morvessan-widescreen-patch/patch.log", false},
      {"a pipe with no reader where the file goes",
       "mkdir morvessan-widescreen-patch && mkfifo morvessan-widescreen-patch/patch.log", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;
    const std::string name = std::to_string(&c - cases);
    const std::string written = MakeGame("written" + name);
    const std::string unwritten = MakeGame("unwritten" + name);
    const std::string goodState = root_ + "good-state" + name;
    const std::string badState = root_ + "bad-state" + name;
    ASSERT_EQ(RunCommand("mkdir " + Quote(goodState) + " " + Quote(badState) +
                         (root ? " && chown -R nobody " + Quote(root_) : std::string()) +
                         " && cd " + Quote(badState) + " && " + c.makeTheLogFail)
                  .exitStatus,
              0);
    const auto inTheWay = Snapshot(badState);
    for (const char* arguments : {" 1024x768", " --windowed 800x600", " --restore"}) {
      stateHome_ = goodState;
      const CommandResult expected = Cli("--game-dir " + Quote(written) + arguments, user);
      stateHome_ = badState;
      const CommandResult run = Cli("--game-dir " + Quote(unwritten) + arguments, user);
      EXPECT_EQ(run.exitStatus, expected.exitStatus) << arguments;
      EXPECT_EQ(run.out, expected.out) << arguments;
      EXPECT_EQ(run.err, expected.err) << arguments;
      EXPECT_EQ(Snapshot(unwritten), Snapshot(written)) << arguments;
    }
    EXPECT_NE(ReadText(goodState + "/morvessan-widescreen-patch/patch.log"), "");
    EXPECT_EQ(Snapshot(badState), inTheWay) << "nothing was written there";
  }
}

}  // namespace
}  // namespace mwp::cli_test
