// Whole runs of the command-line tool with one call on the game folder's
// files disturbed: made to fail with an errno, or the process killed just
// before it. Whatever fails, the tool never reports success for a failed
// step, never loses a game file, and leaves the folder as it was or (only
// when the disk may not have kept a completed swap) completely converted; a
// kill leaves a folder that the next run completes. After each case, the same
// run again gives exactly an undisturbed run's folder, and an undo exactly the
// game's own files, modes included.
//
// The test suite runs a sample of the cases; MWP_SWEEP=full runs every
// function, every errno and every call (tests/fault-sweep.sh), and
// MWP_SWEEP_FUNCTIONS, MWP_SWEEP_ERRNOS and MWP_SWEEP_SCENARIOS narrow either
// to comma-separated lists.

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "sweeps/InjectedFault.h"
#include "sweeps/SweepFixture.h"
#include "sweeps/SweepReport.h"

namespace mwp::sweep_test {
namespace {

using cli_test::CommandResult;

enum class Disturbance { kFailingCall, kKill };

struct SweepCase {
  Scenario scenario;
  Disturbance disturbance;
};

// For GoogleTest's line about a failed case, instead of the bytes of the case.
void PrintTo(const SweepCase& sweepCase, std::ostream* out) {
  *out << sweepCase.scenario.name
       << (sweepCase.disturbance == Disturbance::kKill ? ", killed" : ", a failing call");
}

std::string Name(const testing::TestParamInfo<SweepCase>& info) {
  return info.param.scenario.name +
         (info.param.disturbance == Disturbance::kKill ? "Killed" : "WithAFailingCall");
}

// The calls around the swap and the wait for the disk are where a fault
// tells most; the sample takes several of them, spread over the run. Of the
// other functions it fails only the calls of LastOfEachSite.
int SampledOccurrences(const std::string& function, Disturbance disturbance) {
  const bool swap = function == "rename" || function == "link" || function == "unlink";
  if (IsDurabilityCall(function)) return disturbance == Disturbance::kKill ? 1 : 3;
  if (swap) return disturbance == Disturbance::kKill ? 2 : 3;
  if (disturbance == Disturbance::kKill) return function == "write" || function == "mkdir";
  return 0;
}

// `wanted` calls out of `count`, spread evenly: the middle of each of as many
// equal parts.
std::vector<unsigned long> SpreadOccurrences(unsigned long count, int wanted) {
  std::vector<unsigned long> occurrences;
  const unsigned long parts = std::min<unsigned long>(count, static_cast<unsigned long>(wanted));
  for (unsigned long part = 0; part < parts; ++part) {
    occurrences.push_back(1 + (2 * part + 1) * count / (2 * parts));
  }
  return occurrences;
}

// Besides the evenly spread calls, the sample fails the last call of each
// place in the tool that makes calls of a function: a place that makes few of
// them is easily missed, and its last call is on a game file rather than a
// backup (the backups are written first).
std::vector<unsigned long> LastOfEachSite(
    const std::map<std::string, std::vector<unsigned long>>& sites) {
  std::vector<unsigned long> occurrences;
  for (const auto& [site, calls] : sites) occurrences.push_back(calls.back());
  return occurrences;
}

std::vector<InjectedFault> PlanFaults(const std::map<std::string, unsigned long>& counts,
                                      const CallSites& sites, Disturbance disturbance) {
  std::vector<InjectedFault> faults;
  const bool whole = WholeSweepAsked();
  size_t turn = 0;
  for (const std::string& function : InjectedFunctions()) {
    if (!Selected("MWP_SWEEP_FUNCTIONS", function)) continue;
    const auto counted = counts.find(function);
    const unsigned long count = counted == counts.end() ? 0 : counted->second;
    std::vector<unsigned long> occurrences;
    if (whole) {
      for (unsigned long occurrence = 1; occurrence <= count; ++occurrence) {
        occurrences.push_back(occurrence);
      }
    } else {
      occurrences = SpreadOccurrences(count, SampledOccurrences(function, disturbance));
      const auto called = sites.find(function);
      if (disturbance == Disturbance::kFailingCall && called != sites.end()) {
        for (unsigned long occurrence : LastOfEachSite(called->second)) {
          occurrences.push_back(occurrence);
        }
        std::sort(occurrences.begin(), occurrences.end());
        occurrences.erase(std::unique(occurrences.begin(), occurrences.end()), occurrences.end());
      }
    }
    for (unsigned long occurrence : occurrences) {
      if (disturbance == Disturbance::kKill) {
        faults.push_back({function, occurrence, kKill});
      } else if (whole) {
        for (const std::string& error : InjectedErrnos()) {
          if (Selected("MWP_SWEEP_ERRNOS", error)) faults.push_back({function, occurrence, error});
        }
      } else {
        // Every errno in turn, so that the sample sees each of them.
        faults.push_back(
            {function, occurrence, InjectedErrnos()[turn++ % InjectedErrnos().size()]});
      }
    }
  }
  return faults;
}

// The path of the struck call, as the injector wrote it down: "<function>
// <occurrence> <path>" and a line end.
std::string StruckPath(const std::string& fired) {
  const size_t first = fired.find(' ');
  const size_t second = first == std::string::npos ? first : fired.find(' ', first + 1);
  if (second == std::string::npos) return "";
  std::string path = fired.substr(second + 1);
  if (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

class FaultSweepTest : public SweepTest, public testing::WithParamInterface<SweepCase> {
 protected:
  // What the disturbed run itself must have done.
  std::vector<std::string> CheckFailedRun(const CommandResult& run, const InjectedFault& fault,
                                          const std::string& game, const std::string& fired,
                                          const FolderState& left,
                                          const PreparedScenario& prepared) {
    std::vector<std::string> problems;
    FolderState after = WithoutTemporaries(left);
    const bool durability = IsDurabilityCall(fault.function);
    if (run.exitStatus == 0) {
      if (!SaysDone(run)) {
        // A file of the complete swap that could not be removed is no
        // failure of the conversion: the log names it, and the closing line
        // says that one was left.
        const std::string struck = StruckPath(fired);
        if (run.out.find("Done, but") == std::string::npos ||
            run.out.find(struck) == std::string::npos) {
          problems.push_back("exit 0 without Done! or the leftover named: " + run.out);
        }
        if (struck.compare(0, game.size(), game) == 0) after.erase(struck.substr(game.size()));
      }
      if (durability) problems.push_back("a failed " + fault.function + " ended in exit 0");
      const std::string differences = DescribeDifferences(after, prepared.cleanResult);
      if (!differences.empty()) {
        problems.push_back("exit 0 but not a clean run's folder:\n" + differences);
      }
      return problems;
    }
    const std::string unchanged = DescribeDifferences(after, prepared.startState);
    // A failure to force the swapped files to disk (a failed fsync, or a
    // folder that could not be opened for it) comes after the last swap.
    const bool afterTheSwap =
        durability || run.err.find("may not survive a power cut") != std::string::npos;
    if (afterTheSwap && !unchanged.empty() &&
        DescribeDifferences(after, prepared.cleanResult).empty()) {
      // The disk failed to confirm the completed swap: no refusal, but no
      // success either; the message says so, in words of its own.
      if (run.exitStatus != 1 || SaysDone(run) || run.err.find(game) == std::string::npos) {
        problems.push_back("converted, but the disk may not hold it, and the tool says " +
                           std::to_string(run.exitStatus) + ", \"" + run.err + "\"");
      }
      return problems;
    }
    problems = CheckRefusalWords(run, game);
    if (!unchanged.empty()) {
      problems.push_back("failed, but the folder is neither as it was nor converted:\n" +
                         unchanged);
    }
    return problems;
  }
};

TEST_P(FaultSweepTest, EndsAsItWasOrDoneAndAlwaysMendsAndUndoes) {
  const Scenario& scenario = GetParam().scenario;
  if (!Selected("MWP_SWEEP_SCENARIOS", scenario.name)) GTEST_SKIP() << "not selected";
  const Disturbance disturbance = GetParam().disturbance;
  const PreparedScenario prepared = Prepare(scenario);

  const std::string counting = CopyFolder(prepared.start, "counting");
  const std::string countFile = root_ + "counts";
  const std::string traceFile = root_ + "trace";
  const CommandResult counted =
      RunTool(counting, scenario.arguments, TracingEnvironment(counting, countFile, traceFile));
  ASSERT_EQ(counted.exitStatus, 0) << counted.err;
  RemoveFolder(counting);
  const std::vector<InjectedFault> faults =
      PlanFaults(ReadCallCounts(countFile), ReadCallSites(traceFile), disturbance);
  ASSERT_FALSE(faults.empty());

  SweepReport report(Name({GetParam(), 0}));
  const std::string firedFile = root_ + "fired";
  for (const InjectedFault& fault : faults) {
    const std::string game = CopyFolder(prepared.start, "case");
    ::unlink(firedFile.c_str());

    // The shell that waits for a killed tool says so on its standard error,
    // which is the test's unless that shell has a command still to run.
    const CommandResult run =
        RunTool(game, scenario.arguments + "; exit $?", FaultEnvironment(fault, game, firedFile));

    // Calls made by the run's threads differ in number from run to run
    // (a batch of flushes, say): a call past the last made fires nothing.
    const bool made = ::access(firedFile.c_str(), F_OK) == 0;
    const std::string fired = made ? cli_test::ReadText(firedFile) : "";
    if (fired.empty()) {
      report.Skip(fault.Name(), "the call was never made");
      RemoveFolder(game);
      continue;
    }
    std::vector<std::string> problems;
    bool asItStarted = false;
    if (disturbance == Disturbance::kFailingCall) {
      const FolderState left = ReadFolderState(game);
      problems = CheckFailedRun(run, fault, game, fired, left, prepared);
      asItStarted = left == prepared.startState;
    }
    // Most failures leave the folder exactly as it started, temporaries and
    // modes included: then the runs after it are those that Prepare checked.
    if (!asItStarted) {
      for (const std::string& problem : CheckRerunAndUndo(game, prepared)) {
        problems.push_back(problem);
      }
    }
    // Which file the struck call was on, for whoever reads the failure.
    if (!problems.empty()) {
      problems.insert(problems.begin(), "struck: " + fired.substr(0, fired.size() - 1));
    }
    report.Add(fault.Name(), problems);
    RemoveFolder(game);
  }
}

std::vector<SweepCase> AllCases() {
  std::vector<SweepCase> cases;
  for (const Scenario& scenario : Scenarios()) {
    cases.push_back({scenario, Disturbance::kFailingCall});
    cases.push_back({scenario, Disturbance::kKill});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sweeps, FaultSweepTest, testing::ValuesIn(AllCases()), Name);

}  // namespace
}  // namespace mwp::sweep_test
