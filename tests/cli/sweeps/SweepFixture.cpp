/*
 * Prepares game folders for the sweeps, runs the tool on them through the shell and judges what
 * each run left. Prepare snapshots a pristine folder, brings a copy into the starting state and
 * makes one undisturbed run; the checks later compare a disturbed folder with those snapshots. The
 * checks return their problems as text, with an empty list for none, so that a sweep can gather
 * them over many cases, while a failed preparation is reported through EXPECT at once. Folder
 * paths end in a slash throughout, because file names are appended to them directly.
 */
#include "sweeps/SweepFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace mwp::sweep_test {

using cli_test::CommandResult;
using cli_test::Quote;
using cli_test::RunCommand;

namespace {

std::string Describe(const CommandResult& run) {
  return "exit " + std::to_string(run.exitStatus) + ", stderr \"" + run.err + "\"";
}

}  // namespace

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"FirstRun", "1280x720", "", false},
      {"RepeatedRun", "1280x720", "1024x768", false},
      {"Undo", "--restore", "1024x768", false},
      {"FirstRunWithoutConfig", "1280x720", "", true},
  };
  return scenarios;
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

bool SaysDone(const CommandResult& run) { return run.out.find("Done!") != std::string::npos; }

void SweepTest::SetUpTestSuite() {
  struct stat info;
  // GoogleTest's TempDir() reads this variable. A value that is already set wins, and /dev/shm is
  // taken only if it is a directory that this process can write to and search.
  if (std::getenv("TEST_TMPDIR") == nullptr && ::stat("/dev/shm", &info) == 0 &&
      S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0) {
    ::setenv("TEST_TMPDIR", "/dev/shm/", 1);
  }
}

std::string SweepTest::MakePristine(const std::string& name, bool withoutConfig) {
  const std::string game = MakeGame(name);
  // None is the mode that a new file gets (0644 under the usual umask), so
  // that a file made anew in place of one shows.
  for (const auto& [path, entry] : ReadFolderState(game)) {
    if (entry.kind == FolderEntry::Kind::kFile) {
      EXPECT_EQ(::chmod((game + path).c_str(), 0640), 0);
    }
  }
  // This and the config's mode must come after the loop, which gives every file 0640.
  EXPECT_EQ(::chmod((game + "Morvessan.exe").c_str(), 0751), 0);
  const std::string config = game + "Morvessan.CFG";
  // unlink and chmod both return 0 on success, so one expectation covers either branch.
  EXPECT_EQ(withoutConfig ? ::unlink(config.c_str()) : ::chmod(config.c_str(), 0600), 0);
  return game;
}

std::string SweepTest::CopyFolder(const std::string& folder, const std::string& name) {
  const std::string copy = root_ + name + "/";
  // The old copy is removed first, so a sweep can use one name for all its cases. The dot after
  // the folder's closing slash makes cp take the contents, hidden files included, and -a keeps
  // modes and links.
  const CommandResult copied =
      RunCommand("rm -rf " + Quote(copy) + " && cp -a " + Quote(folder + ".") + " " + Quote(copy));
  EXPECT_EQ(copied.exitStatus, 0) << copied.err;
  return copy;
}

void SweepTest::RemoveFolder(const std::string& folder) {
  // Without write and search permission on a folder its entries cannot be removed, so the owner
  // gets these back first.
  RunCommand("chmod -R u+rwx " + Quote(folder) + " 2>/dev/null; rm -rf " + Quote(folder));
}

CommandResult SweepTest::RunTool(const std::string& game, const std::string& arguments,
                                 const std::string& environment) {
  // The environment is joined straight to the program's path, so it must be empty or end in a
  // space. The arguments are not quoted: they may hold several words, or even a further shell
  // command.
  return RunCommand("XDG_STATE_HOME=" + Quote(stateHome_) + " " + environment +
                    Quote(MWP_CLI_PATH) + " --game-dir " + Quote(game) + " " + arguments);
}

PreparedScenario SweepTest::Prepare(const Scenario& scenario) {
  PreparedScenario prepared;
  prepared.scenario = scenario;
  const std::string pristine = MakePristine(scenario.name + "-pristine", scenario.withoutConfig);
  // Taken before the earlier run, since an undo is measured against the files as they were before
  // the tool touched them.
  prepared.original = ReadFolderState(pristine);
  prepared.start = CopyFolder(pristine, scenario.name + "-start");
  if (!scenario.earlierRun.empty()) {
    const CommandResult earlier = RunTool(prepared.start, scenario.earlierRun);
    EXPECT_EQ(earlier.exitStatus, 0) << earlier.err;
  }
  prepared.startState = ReadFolderState(prepared.start);
  // The undisturbed run works on a copy, so that prepared.start keeps the starting state for the
  // cases to copy.
  const std::string clean = CopyFolder(prepared.start, scenario.name + "-clean");
  const CommandResult run = RunTool(clean, scenario.arguments);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // This must be read before CheckUndo, which runs --restore on the same folder.
  prepared.cleanResult = ReadFolderState(clean);
  // Once here, so that a case that leaves the folder as it started need not
  // run it again.
  bool undone = false;
  EXPECT_EQ(CheckUndo(clean, prepared.original, undone), std::vector<std::string>());
  // CheckUndo finds no problem in a well-worded refusal that changes nothing, so an empty list
  // alone does not show that the undo took place.
  EXPECT_TRUE(undone);
  RemoveFolder(clean);
  RemoveFolder(pristine);
  return prepared;
}

std::vector<std::string> SweepTest::CheckRefusalWords(const CommandResult& run,
                                                      const std::string& game) {
  std::vector<std::string> problems;
  if (run.exitStatus != 1) problems.push_back("refused with " + Describe(run) + ", not exit 1");
  if (SaysDone(run)) problems.push_back("says Done! though it exited " + Describe(run));
  // The game folder's path somewhere in stderr counts as naming a file.
  if (run.err.find("Error!") == std::string::npos || run.err.find(game) == std::string::npos) {
    problems.push_back("the refusal names no file with \"Error!\": " + Describe(run));
  }
  return problems;
}

std::vector<std::string> SweepTest::CheckUndo(const std::string& game, const FolderState& original,
                                              bool& done) {
  std::vector<std::string> problems;
  const FolderState before = ReadFolderState(game);
  const CommandResult undo = RunTool(game, "--restore");
  const FolderState after = ReadFolderState(game);
  done = undo.exitStatus == 0;
  if (done) {
    if (!SaysDone(undo)) problems.push_back("the undo exited 0 without Done!");
    // Only Backup/ is left out of the comparison, so a leftover temporary file counts as a
    // difference here.
    const std::string differences = DescribeDifferences(WithoutBackups(after), original);
    if (!differences.empty()) {
      problems.push_back("a Done! undo left other than the game's own files:\n" + differences);
    }
    return problems;
  }
  for (const std::string& problem : CheckRefusalWords(undo, game)) {
    problems.push_back("the undo " + problem);
  }
  // After a refusal the whole folder is compared, Backup/ included, since a refused undo may not
  // touch the backups either.
  const std::string differences = DescribeDifferences(after, before);
  if (!differences.empty())
    problems.push_back("a refused undo changed the folder:\n" + differences);
  return problems;
}

std::vector<std::string> SweepTest::CheckRerunAndUndo(const std::string& game,
                                                      const PreparedScenario& prepared) {
  std::vector<std::string> problems;
  const CommandResult rerun = RunTool(game, prepared.scenario.arguments);
  if (rerun.exitStatus != 0 || !SaysDone(rerun)) {
    problems.push_back("the rerun failed: " + Describe(rerun));
  } else {
    // Nothing is filtered out here, so a temporary file left by the disturbed run must be gone
    // after the rerun unless a clean run leaves it too.
    const std::string differences =
        DescribeDifferences(ReadFolderState(game), prepared.cleanResult);
    if (!differences.empty()) {
      problems.push_back("the rerun left other than a clean run's folder:\n" + differences);
    }
  }
  bool done = false;
  // The undo is tried even when the rerun failed, so that one report shows both results. Unlike
  // CheckUndo itself, this check counts a refusal as a problem.
  std::vector<std::string> undo = CheckUndo(game, prepared.original, done);
  if (!done) undo.push_back("the undo after the rerun was refused");
  problems.insert(problems.end(), undo.begin(), undo.end());
  return problems;
}

}  // namespace mwp::sweep_test
