// Runs on a Backup/ folder that a person edited by hand after a first run:
// its record and its files (see BackupMutation.h), one edit or a few at once.
// A run at another size and then an undo each either refuse before any change,
// saying "Error!" and naming a file, or end correctly: the undo gives back
// exactly the game's own files. Never may an undo say "Done!" and leave a
// converted file, or remove a file that the game had.
//
// The test suite runs a seeded sample; MWP_SWEEP=full runs every single edit
// and a few hundred random combinations. MWP_MUTATION_SEED picks the seed
// (each run prints it), MWP_SWEEP_SCENARIOS the starting folders.

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sweeps/BackupMutation.h"
#include "sweeps/SweepFixture.h"
#include "sweeps/SweepReport.h"

namespace mwp::sweep_test {
namespace {

using cli_test::CommandResult;

constexpr char kOtherSize[] = "1920x1080";
constexpr size_t kSampledSingles = 10;
constexpr size_t kSampledCombinations = 4;
constexpr size_t kWholeCombinations = 300;

unsigned Seed() {
  const char* seed = std::getenv("MWP_MUTATION_SEED");
  return seed != nullptr ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 20240611u;
}

using Mutations = std::vector<BackupMutation>;

std::vector<Mutations> PlanMutations(const BackupFolderView& view, std::mt19937& random) {
  std::vector<Mutations> cases;
  const Mutations singles = EveryMutation(view, random);
  const bool whole = WholeSweepAsked();
  if (whole) {
    for (const BackupMutation& single : singles) cases.push_back({single});
  } else {
    for (size_t i = 0; i < kSampledSingles; ++i) {
      cases.push_back(
          {singles[std::uniform_int_distribution<size_t>(0, singles.size() - 1)(random)]});
    }
  }
  const size_t combinations = whole ? kWholeCombinations : kSampledCombinations;
  for (size_t i = 0; i < combinations; ++i) {
    Mutations combination;
    const size_t count = std::uniform_int_distribution<size_t>(2, 3)(random);
    for (size_t j = 0; j < count; ++j) combination.push_back(RandomMutation(view, random));
    cases.push_back(combination);
  }
  return cases;
}

std::string Describe(const Mutations& mutations) {
  std::string text;
  for (const BackupMutation& mutation : mutations) {
    text += (text.empty() ? "" : " + ") + mutation.Describe();
  }
  return text;
}

class MutationSweepTest : public SweepTest, public testing::WithParamInterface<Scenario> {
 protected:
  // The run at another size on the edited folder; `done` when it said so.
  std::vector<std::string> CheckRun(const std::string& game, bool& done) {
    const FolderState before = ReadFolderState(game);
    const CommandResult run = RunTool(game, kOtherSize);
    done = run.exitStatus == 0;
    if (done) {
      if (!SaysDone(run)) return {"the run exited 0 without Done!"};
      return {};
    }
    std::vector<std::string> problems = CheckRefusalWords(run, game);
    for (std::string& problem : problems) problem = "the run " + problem;
    const std::string differences = DescribeDifferences(ReadFolderState(game), before);
    if (!differences.empty())
      problems.push_back("a refused run changed the folder:\n" + differences);
    return problems;
  }
};

TEST_P(MutationSweepTest, RefusedBeforeAnyChangeOrRunAndUndoneCorrectly) {
  const Scenario& scenario = GetParam();
  if (!Selected("MWP_SWEEP_SCENARIOS", scenario.name)) GTEST_SKIP() << "not selected";
  // The folder after a first run is the undisturbed run's result.
  const PreparedScenario prepared = Prepare(scenario);
  const std::string firstRun = CopyFolder(prepared.start, "first-run");
  ASSERT_EQ(RunTool(firstRun, scenario.arguments).exitStatus, 0);
  const unsigned seed = Seed();
  std::mt19937 random(seed);
  const std::vector<Mutations> cases = PlanMutations(ViewBackupFolder(firstRun), random);

  SweepReport report(scenario.name + " edited by hand, seed " + std::to_string(seed));
  for (const Mutations& mutations : cases) {
    const std::string game = CopyFolder(firstRun, "case");
    // An edit of a record that an earlier edit took away is left out.
    Mutations made;
    for (const BackupMutation& mutation : mutations) {
      if (Apply(mutation, game)) made.push_back(mutation);
    }
    if (made.empty()) {
      report.Skip(Describe(mutations), "no edit could be made");
      RemoveFolder(game);
      continue;
    }

    bool ran = false;
    std::vector<std::string> problems = CheckRun(game, ran);
    bool undone = false;
    for (const std::string& problem : CheckUndo(game, prepared.original, undone)) {
      problems.push_back(problem);
    }
    if (ran && !undone) problems.push_back("the run took the backups, but the undo refused them");

    report.Add(Describe(made), problems);
    RemoveFolder(game);
  }
}

std::vector<Scenario> FirstRuns() {
  std::vector<Scenario> firstRuns;
  for (const Scenario& scenario : Scenarios()) {
    if (scenario.earlierRun.empty()) firstRuns.push_back(scenario);
  }
  return firstRuns;
}

std::string ScenarioName(const testing::TestParamInfo<Scenario>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Sweeps, MutationSweepTest, testing::ValuesIn(FirstRuns()), ScenarioName);

}  // namespace
}  // namespace mwp::sweep_test
