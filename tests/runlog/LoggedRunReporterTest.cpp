// The record that a run leaves in the log, written beside what the user is
// shown.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SampleGame.h"
#include "base/Sha256.h"
#include "patch/RestoreRun.h"
#include "platform/FilePaths.h"
#include "platform/SystemDescription.h"
#include "runlog/LoggedRunReporter.h"
#include "support/RunLogRecord.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::ScratchFolder;
using testing_support::WriteText;

// What the user was shown, in order, as the record should hold it. Notes are
// for the record only: like the front ends' reporters, it keeps none.
class TranscriptReporter : public RunReporter {
 public:
  void Log(const std::string& line) override { record += "Log: " + line; }
  void ShowMessage(const std::string& message) override { record += "Message: " + message + "\n"; }

  std::string record;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Fingerprint(const std::vector<uint8_t>& bytes) {
  return std::to_string(bytes.size()) + " bytes, SHA-256 " +
         ToHex(ComputeSha256(bytes.data(), bytes.size()));
}

class LoggedRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    game_ = scratch_.Path("game/");
    ASSERT_TRUE(MakeSampleGame(game_, false).ok());
  }

  // Runs `run` through a LoggedRunReporter that writes `log`; returns what
  // the user was shown. The record's head must name the test's run.
  template <typename Run>
  std::string RunLogged(const std::string& log, const std::string& request, Run run, bool& done,
                        std::string& details) {
    TranscriptReporter shown;
    LoggedRunReporter reporter(shown, log, RunDescription{"test", "9.8.7", game_, request});
    done = run(reporter);
    reporter.RecordOutcome(done);
    details = reporter.DetailsLine();
    return shown.record;
  }

  PatchRequest Request() const {
    PatchRequest request;
    request.gameFolder = game_;
    request.size = TargetResolution{1280, 720};
    request.fullscreen = false;
    return request;
  }

  ScratchFolder scratch_{"runlog"};
  std::string game_;
};

// The head, the fact noted, every line and message the user saw in their
// order, and the outcome: a patch run, a refused one and an undo, one after
// the other in one log whose folder did not exist.
TEST_F(LoggedRunTest, EachRunAddsItsHeadItsLinesAndItsOutcome) {
  const std::string log = scratch_.Path("state/tool/patch.log");
  const std::string executable = Fingerprint(ReadBytes(game_ + "Morvessan.exe"));
  struct RunCase {
    const char* name;
    std::string request;
    std::function<bool(RunReporter&)> run;
    bool done;
    std::string note;  // before the lines shown
  };
  const RunCase cases[] = {
      {"patch", "1280x720, windowed", [this](RunReporter& r) { return RunPatch(Request(), r); },
       true, "Pristine Morvessan.exe: " + executable + "\n"},
      {"refusal", "1280x720, windowed",
       [this](RunReporter& r) {
         // The folder above the game's holds no game.
         PatchRequest elsewhere = Request();
         elsewhere.gameFolder = scratch_.path();
         return RunPatch(elsewhere, r);
       },
       false, ""},
      {"undo", kRestoreRequest, [this](RunReporter& r) { return RunRestore(game_, r); }, true,
       "Backup of Morvessan.exe: " + executable + "\n"},
  };
  std::string before;
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    std::string details;
    const std::string shown = RunLogged(log, c.request, c.run, done, details);
    EXPECT_EQ(done, c.done);
    EXPECT_NE(shown, "");

    const std::string text = ReadText(log);
    ASSERT_EQ(text.substr(0, before.size()), before) << "a record only adds";
    const std::string record = text.substr(before.size());
    before = text;
    const std::vector<std::string> lines = Lines(record);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(testing_support::IsRecordHead(lines[0], "9.8.7")) << lines[0];
    EXPECT_EQ(record.substr(lines[0].size() + 1),
              "System: " + DescribeSystem() + "\nProgram: test\nGame folder: " + game_ +
                  "\nAsked for: " + c.request + "\n" + c.note + shown +
                  "Outcome: " + (c.done ? "done" : "refused or failed") + "\n\n");
    EXPECT_EQ(details, "The details are in " + log + "\n");
  }
  EXPECT_NE(DescribeSystem(), "");
}

TEST_F(LoggedRunTest, EveryLineOfAMessageIsInItsRecord) {
  const std::string log = scratch_.Path("patch.log");
  TranscriptReporter shown;
  LoggedRunReporter reporter(shown, log, RunDescription{"test", "1", game_, "x"});
  reporter.ShowMessage("Error! first\nsecond");
  reporter.Log("a line\n");
  reporter.Note("noted\nand more\n");
  reporter.RecordOutcome(true);
  const std::string text = ReadText(log);
  const size_t body = text.find("Message: ");
  ASSERT_NE(body, std::string::npos) << text;
  EXPECT_EQ(text.substr(body),
            "Message: Error! first\n    second\nLog: a line\nnoted\n    and more\n"
            "Outcome: done\n\n");
  EXPECT_EQ(shown.record, "Message: Error! first\nsecond\nLog: a line\n");
}

// A run that waits for another's folder, or two runs on two folders, write
// into one log at the same time: each record stays in one piece, written
// up to a message before the message is shown.
TEST_F(LoggedRunTest, TwoRunsAtOnceNeverInterleaveTheirRecords) {
  const std::string log = scratch_.Path("patch.log");
  TranscriptReporter shownFirst;
  TranscriptReporter shownSecond;
  LoggedRunReporter first(shownFirst, log, RunDescription{"first", "1", game_, "x"});
  LoggedRunReporter second(shownSecond, log, RunDescription{"second", "1", game_, "y"});
  second.Log("Another run is working on this game folder; waiting for it to finish...\n");
  first.Log("Patching resources...\n");
  first.ShowMessage("Unsupported hud frm16 type!");
  EXPECT_NE(ReadText(log).find("Message: Unsupported hud frm16 type!\n"), std::string::npos)
      << "the record holds a message before it is shown";
  second.Log("Patching resources...\n");
  first.Log("Done!\n");
  first.RecordOutcome(true);
  second.RecordOutcome(false);

  const std::string text = ReadText(log);
  const size_t firstHead = text.find("Program: first\n");
  const size_t secondHead = text.find("Program: second\n");
  ASSERT_NE(firstHead, std::string::npos) << text;
  ASSERT_NE(secondHead, std::string::npos) << text;
  EXPECT_NE(text.find("Asked for: x\nLog: Patching resources...\nMessage: Unsupported hud frm16 "
                      "type!\nLog: Done!\nOutcome: done\n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Asked for: y\nLog: Another run is working on this game folder; waiting "
                      "for it to finish...\nLog: Patching resources...\nOutcome: refused or "
                      "failed\n\n"),
            std::string::npos)
      << text;
}

TEST(DescribeRequestTest, NamesTheSizeAndTheModeAsTheFrontEndReadThem) {
  const struct {
    int32_t width;
    int32_t height;
    bool fullscreen;
    const char* description;
  } cases[] = {
      {1920, 1080, true, "1920x1080, fullscreen"},
      {1920, 1080, false, "1920x1080, windowed"},
      {800, 600, true, "800x600, fullscreen"},
  };
  for (const auto& c : cases) {
    PatchRequest request;
    request.size = TargetResolution{c.width, c.height};
    request.fullscreen = c.fullscreen;
    EXPECT_EQ(DescribeRequest(request), c.description);
  }
  EXPECT_EQ(DescribeChoice("no size selected", false), "no size selected, windowed");
}

TEST(NewestHalfTest, KeepsTheLinesThatStartInTheNewerHalf) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {"", ""},
      {"ab\ncd\n", "cd\n"},  // the middle falls on a line's start
      {"abc\nd\n", "d\n"},   // the middle falls inside a line, which goes
      {"a\nbcdefg\n", ""},   // no line starts in the newer half
      {"abcdef", ""},        // no line ends at all
      {"1\n2\n3\n4\n5\n", "4\n5\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(NewestHalf(c.text), c.kept) << c.text;
}

// Past the limit, a run's record leaves the newer half of the log, cut where
// a line starts, and the record whole at its end.
TEST_F(LoggedRunTest, PastTheLimitTheOlderHalfGoesAndTheNewestRunStays) {
  const std::string log = scratch_.Path("patch.log");
  std::string old;
  for (int line = 0; old.size() < kRunLogLimit - 100; ++line) {
    old += "old line " + std::to_string(line) + " of an earlier run\n";
  }
  WriteText(log, old);
  bool done = false;
  std::string details;
  RunLogged(
      log, "1280x720", [this](RunReporter& r) { return RunPatch(Request(), r); }, done, details);
  ASSERT_TRUE(done);

  const std::string text = ReadText(log);
  EXPECT_LT(text.size(), kRunLogLimit / 2 + 4096) << "the older half is gone";
  const size_t recordStart = text.find("==== ");
  ASSERT_NE(recordStart, std::string::npos) << "the newest record stays";
  const std::string outcome = "Log: Done!\nOutcome: done\n\n";
  EXPECT_EQ(text.substr(text.size() - outcome.size()), outcome);
  const std::string keptOld = text.substr(0, recordStart);
  ASSERT_FALSE(keptOld.empty());
  const size_t at = old.rfind(keptOld);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at + keptOld.size(), old.size()) << "the newest old lines are kept";
  EXPECT_EQ(old[at - 1], '\n') << "cut where a line starts";
  EXPECT_GE(at, old.size() / 2);
}

// A log that cannot be written leaves the run as it would be without it: the
// same lines and messages for the user, the same outcome, the same game files,
// and no pointer to a log that is not there.
TEST_F(LoggedRunTest, ALogThatCannotBeWrittenChangesNothingInTheRun) {
  const std::string twin = scratch_.Path("twin/");
  ASSERT_TRUE(MakeSampleGame(twin, false).ok());
  TranscriptReporter bare;
  PatchRequest twinRequest = Request();
  twinRequest.gameFolder = twin;
  ASSERT_TRUE(RunPatch(twinRequest, bare));

  const std::string fileInTheWay = scratch_.Path("file");
  WriteText(fileInTheWay, "not a folder");
  ASSERT_TRUE(MakeDirs(scratch_.Path("folder/patch.log")).ok());
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"a file where its folder should be", fileInTheWay + "/tool/patch.log"},
      {"a folder where the file should be", scratch_.Path("folder/patch.log")},
      {"no place for a log", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder game("runlog-game");
    ASSERT_TRUE(MakeSampleGame(game.path(), false).ok());
    game_ = game.path();
    bool done = false;
    std::string details;
    const std::string shown = RunLogged(
        c.log, "1280x720", [this](RunReporter& r) { return RunPatch(Request(), r); }, done,
        details);
    EXPECT_TRUE(done);
    EXPECT_EQ(shown, bare.record);
    EXPECT_EQ(details, "");
    EXPECT_EQ(ReadBytes(game.Path("Morvessan.exe")), ReadBytes(twin + "Morvessan.exe"));
    EXPECT_EQ(ReadText(game.Path("Morvessan.CFG")), ReadText(twin + "Morvessan.CFG"));
  }
  EXPECT_EQ(ReadText(fileInTheWay), "not a folder");
}

}  // namespace
}  // namespace mwp
