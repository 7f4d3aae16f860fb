// The command-line front end: the same patch run as the dialog's "Apply",
// driven by arguments, for scripts and for machines without a display.

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/DisplayModeList.h"
#include "formats/GameScreen.h"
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
// No screen smaller than the game's own is offered, as in the dialog's list.
constexpr long kMinWidth = kNativeScreenWidth;
constexpr long kMinHeight = kNativeScreenHeight;
constexpr long kMaxSide = 16384;
constexpr size_t kMaxSideDigits = 5;

const char kProgramName[] = "morvessan-widescreen-cli";

// The sizes a side may have, as "800 to 16384".
std::string SideRange(long low) { return std::to_string(low) + " to " + std::to_string(kMaxSide); }

const char kUsageBeforeSides[] =
    "usage: morvessan-widescreen-cli [--game-dir DIR] [--windowed] [--] WIDTHxHEIGHT\n"
    "       morvessan-widescreen-cli [--game-dir DIR] --restore\n"
    "       morvessan-widescreen-cli --list-modes\n"
    "       morvessan-widescreen-cli --list-games\n"
    "       morvessan-widescreen-cli --help | --version\n"
    "\n"
    "Converts an installed copy of Morvessan to run at WIDTHxHEIGHT, exactly as the\n"
    "dialog's \"Apply\" does: the files it rewrites are saved once into \"Backup/\" in\n"
    "the game folder, and every run starts again from those pristine copies.\n"
    "\n"
    "  WIDTHxHEIGHT     the screen size, two decimal numbers such as 1280x720;\n"
    "                   ";
const char kUsageAfterSides[] =
    "\n"
    "  --game-dir DIR   the game folder (default: the current directory)\n"
    "  --windowed       run the game in a window (default: fullscreen mode)\n"
    "  --restore        put the game's original files back from \"Backup/\" (an undo;\n"
    "                   \"Backup/\" stays, so the tool can be applied again)\n"
    "  --list-modes     print the display modes that the dialog would offer, one a line\n"
    "  --list-games     print the game folders found in the Steam libraries and the\n"
    "                   folders programs are installed into, one a line\n"
    "  --help           print this text (wherever it stands, before any other option)\n"
    "  --version        print the version of this tool\n"
    "  --               end of the options: what follows is no option\n"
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

// Decimal digits only, no sign or blanks, within [low, high]. Leading zeros
// do not count: 0800 is 800.
bool ParseSide(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const size_t firstSignificant = text.find_first_not_of('0');
  if (firstSignificant == std::string::npos) return false;  // zero
  const std::string digits = text.substr(firstSignificant);
  if (digits.size() > kMaxSideDigits) return false;
  value = std::stol(digits);
  return value >= low && value <= high;
}

bool ParseResolutionArgument(const std::string& text, long& width, long& height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseSide(text.substr(0, x), kMinWidth, kMaxSide, width) &&
         ParseSide(text.substr(x + 1), kMinHeight, kMaxSide, height);
}

// The usage text, and the log's path, which only the running system knows.
void PrintUsage(std::FILE* stream) {
  const std::string log = LogFilePath();
  WriteOutput(stream, kUsageBeforeSides +
                          ("width " + SideRange(kMinWidth) + ", height " + SideRange(kMinHeight)) +
                          kUsageAfterSides + "\nLog: " +
                          (log.empty() ? "none (this user has no home folder)" : log) + "\n");
}

int UsageError(const std::string& problem) {
  WriteOutput(stderr, std::string(kProgramName) + ": " + problem + "\n\n");
  PrintUsage(stderr);
  return kExitUsage;
}

// The arguments as read, before anything is acted on: --help and --version
// win over every other argument, even one in error.
struct Arguments {
  bool help = false;
  bool version = false;
  bool listModes = false;
  bool listGames = false;
  bool restore = false;
  bool windowed = false;
  bool hasGameDir = false;
  std::string gameDir;
  std::vector<std::string> operands;
  std::string firstProblem;  // empty when the arguments are well formed
};

Arguments ReadArguments(int argc, char** argv) {
  Arguments arguments;
  auto problem = [&arguments](const std::string& text) {
    if (arguments.firstProblem.empty()) arguments.firstProblem = text;
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      arguments.operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      arguments.help = true;
    } else if (argument == "--version") {
      arguments.version = true;
    } else if (argument == "--list-modes") {
      arguments.listModes = true;
    } else if (argument == "--list-games") {
      arguments.listGames = true;
    } else if (argument == "--windowed") {
      arguments.windowed = true;
    } else if (argument == "--restore") {
      arguments.restore = true;
    } else if (argument == "--game-dir") {
      // The folder is the next argument whatever it looks like, as a folder
      // named "--help" is still a folder.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        problem("--game-dir needs a folder");
        ++i;
        continue;
      }
      arguments.hasGameDir = true;
      arguments.gameDir = argv[++i];
    } else {
      problem("unknown option " + argument);
    }
  }
  return arguments;
}

std::string GameFolderOf(const Arguments& arguments) {
  return arguments.hasGameDir ? WithTrailingSeparator(SystemFullPath(arguments.gameDir))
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
int RunWithLog(const Arguments& arguments, const std::string& request,
               const std::function<bool(RunReporter&)>& run) {
  ConsoleReporter console;
  LoggedRunReporter reporter(
      console, LogFilePath(),
      RunDescription{"command line", MWP_VERSION, GameFolderOf(arguments), request});
  const bool done =
      (!arguments.hasGameDir || CheckGameFolder(SystemFullPath(arguments.gameDir), reporter)) &&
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
  const Arguments arguments = ReadArguments(argc, argv);
  if (arguments.help) {
    PrintUsage(stdout);
    return kExitDone;
  }
  if (arguments.version) {
    WriteOutput(stdout, std::string(kProgramName) + " " + MWP_VERSION + "\n");
    return kExitDone;
  }
  if (!arguments.firstProblem.empty()) return UsageError(arguments.firstProblem);
  if (arguments.listModes) {
    if (!arguments.operands.empty() || arguments.windowed || arguments.hasGameDir ||
        arguments.listGames) {
      return UsageError("--list-modes takes no other arguments");
    }
    return ListModes();
  }
  if (arguments.listGames) {
    if (!arguments.operands.empty() || arguments.windowed || arguments.hasGameDir ||
        arguments.restore) {
      return UsageError("--list-games takes no other arguments");
    }
    return ListGames();
  }
  if (arguments.restore) {
    if (!arguments.operands.empty() || arguments.windowed) {
      return UsageError("--restore takes no resolution and no --windowed");
    }
    return RunWithLog(arguments, kRestoreRequest, [&arguments](RunReporter& reporter) {
      return RunRestore(GameFolderOf(arguments), reporter);
    });
  }
  if (arguments.operands.empty()) return UsageError("no resolution given");
  if (arguments.operands.size() > 1) return UsageError("more than one resolution given");
  const std::string& resolution = arguments.operands.front();
  long width = 0;
  long height = 0;
  if (!ParseResolutionArgument(resolution, width, height)) {
    return UsageError("resolution must be WIDTHxHEIGHT with a width of " + SideRange(kMinWidth) +
                      " and a height of " + SideRange(kMinHeight) + ", not \"" + resolution + "\"");
  }
  PatchRequest request;
  request.gameFolder = GameFolderOf(arguments);
  request.size = TargetResolution{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  request.fullscreen = !arguments.windowed;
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
