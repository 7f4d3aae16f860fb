// The command-line front end: the same patch run as the dialog's "Apply",
// driven by arguments, for scripts and for machines without a display.

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLineOptions.h"
#include "app/DisplayModeList.h"
#include "app/ScreenSizeArgument.h"
#include "locate/GameFolderSearch.h"
#include "patch/PatchRun.h"
#include "patch/RestoreRun.h"
#include "platform/ConsoleOutput.h"
#include "platform/FilePaths.h"
#include "platform/InstallPlaces.h"
#include "platform/LogLocation.h"
#include "platform/Memory.h"
#include "platform/ProgramArguments.h"
#include "runlog/LoggedRunReporter.h"

namespace mwp {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The run finished ("Done!"), but its output could not all be written.
constexpr int kExitDoneOutputLost = 3;

const char kProgramName[] = "morvessan-widescreen-cli";

const char kUsageBeforeOptions[] =
    "usage: morvessan-widescreen-cli [--game-dir DIR] [--windowed] [--] WIDTHxHEIGHT\n"
    "       morvessan-widescreen-cli [--game-dir DIR] --restore\n"
    "       morvessan-widescreen-cli --list-modes\n"
    "       morvessan-widescreen-cli --list-games\n"
    "       morvessan-widescreen-cli --help | --version\n"
    "\n"
    "Converts an installed copy of Morvessan to run at WIDTHxHEIGHT, exactly as the\n"
    "dialog's \"Apply\" does: the files it rewrites are saved once into \"Backup/\" in\n"
    "the game folder, and every run starts again from those pristine copies.\n"
    "\n";
const char kUsageAfterOptions[] =
    "\n"
    "Progress lines go to standard output, messages to standard error. Every run and\n"
    "every undo also adds them, with the system and the date, to a log to attach to\n"
    "a bug report (the dialog's runs too), in the file named at the end of this text.\n"
    "Exit status: 0 when the run finished (\"Done!\") or the modes or the game folders\n"
    "were listed (an empty list is no error), 1 when the run was refused or failed,\n"
    "the display modes cannot be learnt or the list could not be written, 2 on a\n"
    "usage error, 3 when the run finished but its output could not be written.\n";

// Output that cannot be written (a closed pipe, a full disk) must not stop a
// run half-way: the run goes on, and the exit status says what was lost.
class ConsoleReporter : public RunReporter {
 public:
  void Log(const std::string& line) override {
    if (!WriteOutput(stdout, line)) outputLost_ = true;
  }
  void ShowMessage(const std::string& message) override {
    if (!WriteOutput(stderr, message + "\n")) outputLost_ = true;
  }
  bool outputLost() const { return outputLost_; }

 private:
  bool outputLost_ = false;
};

// The usage text, and the log's path, which only the running system knows.
void PrintUsage(std::FILE* stream) {
  const std::string log = LogFilePath();
  WriteOutput(stream, kUsageBeforeOptions + OptionLines() + kUsageAfterOptions + "\nLog: " +
                          (log.empty() ? "none (this user has no home folder)" : log) + "\n");
}

int UsageError(const std::string& problem) {
  WriteOutput(stderr, std::string(kProgramName) + ": " + problem + "\n\n");
  PrintUsage(stderr);
  return kExitUsage;
}

std::string GameFolderOf(const CommandLineArguments& arguments) {
  return arguments.Has(Option::kGameDir)
             ? WithTrailingSeparator(SystemFullPath(arguments.values.at(Option::kGameDir)))
             : CurrentDirectoryWithSeparator();
}

// The run itself would only say that Morvessan.exe is missing.
bool CheckGameFolder(const std::string& gameDir, RunReporter& reporter) {
  PathKind kind = PathKind::kMissing;
  const Status status = QueryPathKind(gameDir, kind);
  if (!status.ok()) {
    reporter.ShowMessage("Error! " + status.message());
  } else if (kind == PathKind::kMissing) {
    reporter.ShowMessage("Error! The game folder " + gameDir + " does not exist!");
  } else if (kind != PathKind::kFolder) {
    reporter.ShowMessage("Error! The game folder " + gameDir + " is a file, not a folder!");
  }
  return status.ok() && kind == PathKind::kFolder;
}

// A run or an undo, its record kept in the log as the dialog's are; the exit
// status.
int RunWithLog(const CommandLineArguments& arguments, const std::string& request,
               const std::function<bool(RunReporter&)>& run) {
  ConsoleReporter console;
  LoggedRunReporter reporter(
      console, LogFilePath(),
      RunDescription{"command line", MWP_VERSION, GameFolderOf(arguments), request});
  const bool done =
      (!arguments.Has(Option::kGameDir) ||
       CheckGameFolder(SystemFullPath(arguments.values.at(Option::kGameDir)), reporter)) &&
      run(reporter);
  reporter.RecordOutcome(done);
  if (!done) return kExitFailed;
  return console.outputLost() ? kExitDoneOutputLost : kExitDone;
}

int ListModes() {
  DisplayModeList modes;
  const Status status = CollectReportedDisplayModes(modes);
  if (!status.ok()) {
    WriteOutput(stderr, std::string(kProgramName) +
                            ": cannot list the display modes: " + status.message() + "\n");
    return kExitFailed;
  }
  for (const std::string& entry : DisplayModeEntries(modes)) WriteOutput(stdout, entry + "\n");
  return kExitDone;
}

int ListGames() {
  for (const std::string& folder : FindGameFolders(SystemInstallPlaces())) {
    if (!WriteOutput(stdout, folder + "\n")) return kExitFailed;
  }
  return kExitDone;
}

int Main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that goes away (`| head -n1`) must not kill a run between two
  // of its renames; the failed write is noticed instead.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const CommandLineArguments arguments =
      ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Help and the version win over every other argument, even one in error.
  if (arguments.Has(Option::kHelp)) {
    PrintUsage(stdout);
    return kExitDone;
  }
  if (arguments.Has(Option::kVersion)) {
    WriteOutput(stdout, std::string(kProgramName) + " " + MWP_VERSION + "\n");
    return kExitDone;
  }
  if (!arguments.splitProblem.empty()) {
    WriteOutput(stderr, std::string(kProgramName) + ": " + arguments.splitProblem + "\n");
    return kExitUsage;
  }
  if (!arguments.firstProblem.empty()) return UsageError(arguments.firstProblem);
  const std::string conflict = OptionConflict(arguments);
  if (!conflict.empty()) return UsageError(conflict);
  if (arguments.Has(Option::kListModes)) return ListModes();
  if (arguments.Has(Option::kListGames)) return ListGames();
  if (arguments.Has(Option::kRestore)) {
    return RunWithLog(arguments, kRestoreRequest, [&arguments](RunReporter& reporter) {
      return RunRestore(GameFolderOf(arguments), reporter);
    });
  }
  if (arguments.operands.empty()) return UsageError("no resolution given");
  if (arguments.operands.size() > 1) return UsageError("more than one resolution given");
  PatchRequest request;
  if (!ParseScreenSizeArgument(arguments.operands.front(), request.size)) {
    return UsageError(ScreenSizeProblem(arguments.operands.front()));
  }
  request.gameFolder = GameFolderOf(arguments);
  request.fullscreen = !arguments.Has(Option::kWindowed);
  KeepFreedMemoryForReuse();
  return RunWithLog(arguments, DescribeRequest(request),
                    [&request](RunReporter& reporter) { return RunPatch(request, reporter); });
}

}  // namespace
}  // namespace mwp

int main(int argc, char** argv) {
  mwp::ProgramArguments arguments(argc, argv);
  return mwp::Main(arguments.count(), arguments.values());
}
