// The injector itself, on the tool: it strikes the call it is told to, with
// the errno it is told to, or kills the tool there, and it counts only calls
// on the folder it is given.

#include <string>

#include "sweeps/InjectedFault.h"
#include "sweeps/SweepFixture.h"

namespace mwp::sweep_test {
namespace {

using cli_test::CommandResult;

class InjectedFaultTest : public SweepTest {
 protected:
  void SetUp() override {
    SweepTest::SetUp();
    game_ = MakeGame();
  }

  std::string game_;
};

TEST_F(InjectedFaultTest, CountsOnlyTheCallsOnItsFolder) {
  const std::string counts = root_ + "counts";
  ASSERT_EQ(RunTool(game_, "1280x720", CountingEnvironment(game_, counts)).exitStatus, 0);
  const auto onTheGame = ReadCallCounts(counts);
  // The injector must list each of its functions, whether or not the run called it.
  EXPECT_EQ(onTheGame.size(), InjectedFunctions().size());
  EXPECT_GT(onTheGame.at("open"), 10u);
  EXPECT_GT(onTheGame.at("rename"), 10u);
  EXPECT_EQ(onTheGame.at("mkdir"), 1u) << "the backup folder";

  const std::string elsewhere = MakeGame("elsewhere");
  // The tool works on the other folder while the counting stays bound to game_, so all of its
  // calls there must go uncounted.
  ASSERT_EQ(RunTool(elsewhere, "1280x720", CountingEnvironment(game_, counts)).exitStatus, 0);
  for (const auto& [function, count] : ReadCallCounts(counts)) {
    EXPECT_EQ(count, 0u) << function;
  }
}

TEST_F(InjectedFaultTest, FailsTheChosenCallWithTheChosenErrno) {
  struct Case {
    InjectedFault fault;
    const char* reason;
  };
  // Each reason is the C library's message for that errno, so finding it in stderr shows that the
  // injected errno reached the tool's own report.
  const Case cases[] = {
      {{"open", 1, "EACCES"}, "Permission denied"},
      {{"mkdir", 1, "EDQUOT"}, "Disk quota exceeded"},
      {{"read", 1, "EIO"}, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.Name());
    // CopyFolder replaces the last case's copy, so each fault meets an untouched game folder.
    const std::string game = CopyFolder(game_, "case");
    const std::string fired = root_ + "fired";

    const CommandResult run = RunTool(game, "1280x720", FaultEnvironment(c.fault, game, fired));

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // rfind from position 0 can match only at the very start, so a result of 0 means that the text
    // begins with, say, "open 1 " and the game folder; which file below it was struck is left
    // open.
    EXPECT_EQ(cli_test::ReadText(fired).rfind(c.fault.function + " 1 " + game, 0), 0u)
        << cli_test::ReadText(fired);
  }
}

TEST_F(InjectedFaultTest, KillsTheToolJustBeforeTheChosenCall) {
  const std::string fired = root_ + "fired";
  const InjectedFault fault{"rename", 2, kKill};
  const FolderState before = ReadFolderState(game_);

  const CommandResult run =
      RunTool(game_, "1280x720; exit $?", FaultEnvironment(fault, game_, fired));

  EXPECT_EQ(run.exitStatus, 128 + 9);
  EXPECT_EQ(run.out.find("Done!"), std::string::npos);
  EXPECT_EQ(cli_test::ReadText(fired).rfind("rename 2 " + game_, 0), 0u);
  // The strike falls on the second rename, so the first has already been carried out and the
  // folder can no longer equal its earlier state.
  EXPECT_NE(DescribeDifferences(ReadFolderState(game_), before), "") << "one backup is in place";
}

}  // namespace
}  // namespace mwp::sweep_test
