// The record that a run leaves in the log, written beside what the user is
// shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

using testing_support::LoggedRecord;
using testing_support::LogReading;
using testing_support::ReadBytes;
using testing_support::ReadLog;
using testing_support::ReadText;
using testing_support::ScratchFolder;
using testing_support::ShownStrays;
using testing_support::WriteText;

// What the user was shown, in order, as the record should hold it. Notes are
// for the record only: like the front ends' reporters, it keeps none.
class TranscriptReporter : public RunReporter {
 public:
  void Log(const std::string& line) override { record += "Log: " + line; }
  void ShowMessage(const std::string& message) override { record += "Message: " + message + "\n"; }

  std::string record;
};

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
    before = text;
    const LogReading reading = ReadLog(text);
    EXPECT_TRUE(reading.strays.empty()) << ShownStrays(reading);
    ASSERT_EQ(reading.records.size(), static_cast<size_t>(&c - cases + 1)) << text;
    const LoggedRecord& record = reading.records.back();
    EXPECT_TRUE(testing_support::IsRecordHead(record.head, "9.8.7")) << record.head;
    EXPECT_EQ(record.body, "System: " + DescribeSystem() + "\nProgram: test\nGame folder: " +
                               game_ + "\nAsked for: " + c.request + "\n" + c.note + shown +
                               "Outcome: " + (c.done ? "done" : "refused or failed") + "\n");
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
  const LogReading reading = ReadLog(text);
  EXPECT_TRUE(reading.strays.empty()) << ShownStrays(reading);
  ASSERT_EQ(reading.records.size(), 1u) << text;
  const std::string& body = reading.records[0].body;
  const size_t message = body.find("Message: ");
  ASSERT_NE(message, std::string::npos) << body;
  EXPECT_EQ(body.substr(message),
            "Message: Error! first\n    second\nLog: a line\nnoted\n    and more\n"
            "Outcome: done\n");
  EXPECT_EQ(shown.record, "Message: Error! first\nsecond\nLog: a line\n");
}

// A run that waits for another's folder, or two runs on two folders, write
// into one log at the same time. A record is written up to a message before
// the message is shown, so the other run's record may come before its end:
// each record is still whole when read by its mark.
TEST_F(LoggedRunTest, TwoRunsAtOnceEachKeepTheirWholeRecord) {
  for (const bool secondEndsFirst : {false, true}) {
    SCOPED_TRACE(secondEndsFirst ? "the second ends while the first shows its message"
                                 : "the first ends first");
    const std::string log = scratch_.Path(secondEndsFirst ? "split.log" : "whole.log");
    TranscriptReporter shownFirst;
    TranscriptReporter shownSecond;
    LoggedRunReporter first(shownFirst, log, RunDescription{"first", "1", game_, "x"});
    LoggedRunReporter second(shownSecond, log, RunDescription{"second", "1", game_, "y"});
    second.Log("Another run is working on this game folder; waiting for it to finish...\n");
    first.Log("Patching resources...\n");
    first.ShowMessage("Unsupported hud frm16 type!");
    EXPECT_NE(ReadText(log).find(" Message: Unsupported hud frm16 type!\n"), std::string::npos)
        << "the record holds a message before it is shown";
    second.Log("Patching resources...\n");
    if (secondEndsFirst) second.RecordOutcome(false);
    first.Log("Done!\n");
    first.RecordOutcome(true);
    if (!secondEndsFirst) second.RecordOutcome(false);

    const std::string text = ReadText(log);
    const LogReading reading = ReadLog(text);
    EXPECT_TRUE(reading.strays.empty()) << ShownStrays(reading);
    ASSERT_EQ(reading.records.size(), 2u) << text;
    EXPECT_NE(reading.records[0].mark, reading.records[1].mark);
    const std::string system = "System: " + DescribeSystem() + "\n";
    EXPECT_EQ(reading.records[0].body,
              system + "Program: first\nGame folder: " + game_ +
                  "\nAsked for: x\nLog: Patching resources...\nMessage: Unsupported hud frm16 "
                  "type!\nLog: Done!\nOutcome: done\n");
    EXPECT_EQ(reading.records[1].body,
              system + "Program: second\nGame folder: " + game_ +
                  "\nAsked for: y\nLog: Another run is working on this game folder; waiting for "
                  "it to finish...\nLog: Patching resources...\nOutcome: refused or failed\n");
  }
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

// The first line of an earlier run's record, marked `mark`.
std::string Head(const std::string& mark) {
  return mark + " ==== 2020-09-13 12:26:40 UTC: Morvessan Widescreen Patch 0.9 ====\n";
}

// Earlier runs' records, each under a mark of its own, together at least
// `length` bytes long.
std::string OldRecords(uint64_t length) {
  std::string records;
  for (int run = 0; records.size() < length; ++run) {
    const std::string mark = "[5f5e1000-" + std::to_string(run) + "-1]";
    records += Head(mark) + mark + " Program: command line\n" + mark + " Log: old run " +
               std::to_string(run) + "\n" + mark + " Outcome: done\n";
  }
  return records;
}

// The bytes that this process has read so far, where the system counts them;
// 0 where it does not.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string name;
  uint64_t count = 0;
  while (io >> name >> count) {
    if (name == "rchar:") return count;
  }
  return 0;
}

TEST(NewestRecordsTest, KeepsWhatFollowsTheFirstRecordThatStartsALine) {
  const std::string a = "[5f5e1000-1-1]";
  const std::string b = "[5f5e1000-2-1]";
  const struct {
    const char* name;
    std::string tail;
    std::string kept;
  } cases[] = {
      {"empty", "", ""},
      {"a cut line before a record", "ne\n" + Head(a) + a + " Outcome: done\n",
       Head(a) + a + " Outcome: done\n"},
      // The head at the very start may be the end of a longer line.
      {"a head at the start", Head(a) + a + " Outcome: done\n" + Head(b), Head(b)},
      {"no record starts", a + " Log: x\n" + a + " Outcome: done\n", ""},
      {"a head without a mark",
       "x\n==== 2020-09-13 12:26:40 UTC: Morvessan Widescreen Patch 0.9 ====\n", ""},
      {"a head's words after a label", "x\n" + a + " Log: " + Head(b).substr(b.size() + 1), ""},
      // Another record's later lines stay: the mark still tells whose they are.
      {"interleaved records", "x\n" + a + " Log: y\n" + Head(b) + a + " Outcome: done\n",
       Head(b) + a + " Outcome: done\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(NewestRecords(c.tail), c.kept) << c.name;
}

// Past the limit, a run's record leaves only the newest records of the log
// that fit in what is kept, cut where an earlier record starts, and its own
// record whole at the end.
TEST_F(LoggedRunTest, PastTheLimitOnlyTheNewestRecordsStay) {
  const std::string log = scratch_.Path("patch.log");
  const std::string old = OldRecords(kRunLogLimit - 100);
  WriteText(log, old);
  bool done = false;
  std::string details;
  RunLogged(
      log, "1280x720", [this](RunReporter& r) { return RunPatch(Request(), r); }, done, details);
  ASSERT_TRUE(done);

  const std::string text = ReadText(log);
  EXPECT_LE(text.size(), kRunLogKept);
  const LogReading reading = ReadLog(text);
  EXPECT_TRUE(reading.strays.empty())
      << "the log starts at a record's start: " << ShownStrays(reading);
  ASSERT_GE(reading.records.size(), 2u);
  const LoggedRecord& newest = reading.records.back();
  EXPECT_TRUE(testing_support::IsRecordHead(newest.head, "9.8.7")) << newest.head;
  EXPECT_NE(newest.body.find("Log: Done!\nOutcome: done\n"), std::string::npos) << newest.body;
  const size_t newestStart = text.find(newest.mark + " ");
  const std::string keptOld = text.substr(0, newestStart);
  ASSERT_LE(keptOld.size(), old.size());
  EXPECT_EQ(old.substr(old.size() - keptOld.size()), keptOld) << "the newest old records stay";
  EXPECT_GT(keptOld.size() + (text.size() - newestStart) + 2 * OldRecords(1).size(), kRunLogKept)
      << "no more goes than must";
}

// However long the log has grown, and where it is a link to a file elsewhere,
// one run leaves it under the limit, starting at a record's first line, the
// link still a link; and reads no more of it than it keeps.
TEST_F(LoggedRunTest, OneRunBringsAHugeLogUnderTheLimit) {
  namespace fs = std::filesystem;
  for (const bool throughALink : {false, true}) {
#ifdef _WIN32
    // A link takes a privilege that a player's account lacks.
    if (throughALink) continue;
#endif
    SCOPED_TRACE(throughALink ? "through a link" : "the file itself");
    const std::string folder = scratch_.Path(throughALink ? "linked/" : "plain/");
    const std::string log = folder + "state/patch.log";
    const std::string file = throughALink ? folder + "elsewhere/patch.log" : log;
    fs::create_directories(FolderOf(log));
    fs::create_directories(FolderOf(file));
    // 100 MiB of nothing, a sparse file where the system has them, then
    // earlier runs' records.
    WriteText(file, "");
    fs::resize_file(file, uint64_t{100} << 20);
    {
      std::ofstream end(file, std::ios::binary | std::ios::app);
      end << "\n" << OldRecords(kRunLogKept / 4);
      ASSERT_TRUE(end.good());
    }
    const std::string linkTarget = "../elsewhere/patch.log";
    if (throughALink) fs::create_symlink(linkTarget, log);

    const uint64_t readBefore = BytesReadSoFar();
    {
      TranscriptReporter shown;
      LoggedRunReporter reporter(shown, log, RunDescription{"test", "9.8.7", game_, "x"});
      reporter.Log("Patching resources...\n");
      reporter.RecordOutcome(true);
    }
    const uint64_t read = BytesReadSoFar() - readBefore;

    EXPECT_LT(fs::file_size(file), kRunLogLimit);
    const std::string text = ReadText(file);
    const LogReading reading = ReadLog(text);
    EXPECT_TRUE(reading.strays.empty())
        << "the log starts at a record's start: " << ShownStrays(reading);
    ASSERT_GE(reading.records.size(), 2u);
    EXPECT_EQ(reading.records.back().body.substr(reading.records.back().body.find("Log: ")),
              "Log: Patching resources...\nOutcome: done\n");
    if (throughALink) {
      EXPECT_TRUE(fs::is_symlink(log));
      EXPECT_EQ(fs::read_symlink(log).generic_string(), linkTarget);
    }
    for (const std::string& inside : {FolderOf(log), FolderOf(file)}) {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(inside)) {
        names.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(names, std::vector<std::string>{"patch.log"}) << inside << ": nothing left over";
    }
#ifdef __linux__
    ASSERT_GT(readBefore, 0u) << "the system counts the bytes read";
    EXPECT_LT(read, kRunLogLimit) << "only the end that is kept was read";
#else
    (void)read;
#endif
  }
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
