#pragma once

// What the fault and mutation sweeps share: the scenarios they disturb, each
// prepared once per test (its starting folder, the folder that an undisturbed
// run leaves, and the game's own files), and the runs after a disturbance
// that must always end the same way.

#include <ostream>
#include <string>
#include <vector>

#include "support/GameFolderFixture.h"
#include "sweeps/FolderState.h"

namespace mwp::sweep_test {

// A run of the tool on a game folder in a given state.
struct Scenario {
  std::string name;
  std::string arguments;   // of the disturbed run: a size or --restore
  std::string earlierRun;  // a size run before, or "" for a pristine folder
  bool withoutConfig;      // a fresh install, before the game first started
};

// A first run, a repeated run at another size, an undo, and a first run
// without Morvessan.CFG.
const std::vector<Scenario>& Scenarios();
// For GoogleTest's line about a failed case, instead of the scenario's bytes.
void PrintTo(const Scenario& scenario, std::ostream* out);

struct PreparedScenario {
  Scenario scenario;
  std::string start;        // a folder in the starting state, to copy
  FolderState startState;   // of `start`
  FolderState cleanResult;  // what the undisturbed run leaves
  FolderState original;     // the game's own files, as before any run
};

class SweepTest : public cli_test::GameFolderTest {
 public:
  // Each run waits for the disk to hold its files; on a memory file system
  // that wait costs nothing, and the sweeps make thousands of runs.
  static void SetUpTestSuite();

 protected:
  PreparedScenario Prepare(const Scenario& scenario);
  // A copy of `folder` (modes kept) named `name` below the test's folder.
  std::string CopyFolder(const std::string& folder, const std::string& name);
  void RemoveFolder(const std::string& folder);
  // The tool on `game`, with shell assignments put before it.
  cli_test::CommandResult RunTool(const std::string& game, const std::string& arguments,
                                  const std::string& environment = "");

  // The problems of a run that exited with a refusal: it must say "Error!"
  // and name a file of the game folder, and nothing else may look done.
  std::vector<std::string> CheckRefusalWords(const cli_test::CommandResult& run,
                                             const std::string& game);
  // After any disturbance: the same run again leaves exactly the undisturbed
  // run's folder, and an undo gives back exactly the game's own files. (For a
  // folder left exactly as it started, Prepare has checked both already.)
  std::vector<std::string> CheckRerunAndUndo(const std::string& game,
                                             const PreparedScenario& prepared);
  // The undo alone: either a refusal that changes nothing, or exactly the
  // game's own files.
  std::vector<std::string> CheckUndo(const std::string& game, const FolderState& original,
                                     bool& done);

 private:
  // Copies of a game folder as installed: sample files with the modes that a
  // copied or hand-made install may give them.
  std::string MakePristine(const std::string& name, bool withoutConfig);
};

bool SaysDone(const cli_test::CommandResult& run);

}  // namespace mwp::sweep_test
