// The command-line front end: the same patch run as the dialog's "Apply",
// driven by arguments, for scripts and for machines without a display.

#include <cstdio>
#include <cstring>
#include <string>

#include "app/DisplayModeList.h"
#include "patch/PatchRun.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ProgramArguments.h"

namespace mwp {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr long kMinWidth = 800;
constexpr long kMinHeight = 600;
constexpr long kMaxSide = 16384;

const char kUsage[] =
    "usage: morvessan-widescreen-cli [--game-dir DIR] [--windowed] WIDTHxHEIGHT\n"
    "       morvessan-widescreen-cli --list-modes\n"
    "       morvessan-widescreen-cli --help\n"
    "\n"
    "Converts an installed copy of Morvessan to run at WIDTHxHEIGHT, exactly as the\n"
    "dialog's \"Apply\" does: the files it rewrites are saved once into \"Backup/\" in\n"
    "the game folder, and every run starts again from those pristine copies.\n"
    "\n"
    "  WIDTHxHEIGHT     the screen size, two decimal numbers such as 1280x720;\n"
    "                   width 800 to 16384, height 600 to 16384\n"
    "  --game-dir DIR   the game folder (default: the current directory)\n"
    "  --windowed       run the game in a window (default: fullscreen mode)\n"
    "  --list-modes     print the display modes that the dialog would offer, one a line\n"
    "  --help           print this text\n"
    "\n"
    "Progress lines go to standard output, messages to standard error.\n"
    "Exit status: 0 when the run finished (\"Done!\"), 1 when it was refused or\n"
    "failed, 2 on a usage error.\n";

class ConsoleReporter : public RunReporter {
 public:
  void Log(const std::string& line) override {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
  void ShowMessage(const std::string& message) override {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
};

// Digits only, no sign or blanks, within [low, high].
bool ParseSide(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stol(text);
  return value >= low && value <= high;
}

bool ParseResolutionArgument(const std::string& text, long& width, long& height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseSide(text.substr(0, x), kMinWidth, kMaxSide, width) &&
         ParseSide(text.substr(x + 1), kMinHeight, kMaxSide, height);
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "morvessan-widescreen-cli: %s\n\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int Main(int argc, char** argv) {
  std::string gameDir;
  std::string resolution;
  bool windowed = false;
  bool listModes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return kExitDone;
    } else if (argument == "--list-modes") {
      listModes = true;
    } else if (argument == "--windowed") {
      windowed = true;
    } else if (argument == "--game-dir") {
      if (i + 1 >= argc) return UsageError("--game-dir needs a folder");
      gameDir = argv[++i];
      if (gameDir.empty()) return UsageError("--game-dir needs a folder");
    } else if (!argument.empty() && argument[0] == '-') {
      return UsageError("unknown option " + argument);
    } else if (resolution.empty()) {
      resolution = argument;
    } else {
      return UsageError("more than one resolution given");
    }
  }
  if (listModes) {
    if (!resolution.empty() || windowed || !gameDir.empty()) {
      return UsageError("--list-modes takes no other arguments");
    }
    CollectReportedDisplayModes();
    for (const std::string& entry : DisplayModeEntries()) std::printf("%s\n", entry.c_str());
    return kExitDone;
  }
  if (resolution.empty()) return UsageError("no resolution given");
  long width = 0;
  long height = 0;
  if (!ParseResolutionArgument(resolution, width, height)) {
    return UsageError(
        "resolution must be WIDTHxHEIGHT with a width of 800 to 16384 and a "
        "height of 600 to 16384, not \"" +
        resolution + "\"");
  }

  PatchRequest request;
  request.gameFolder =
      gameDir.empty() ? CurrentDirectoryWithSeparator() : WithTrailingSeparator(gameDir);
  request.hasSelection = true;
  request.selectedEntry = std::to_string(width) + "x" + std::to_string(height);
  request.fullscreen = !windowed;
  KeepFreedMemoryForReuse();
  ConsoleReporter reporter;
  return RunPatch(request, reporter) ? kExitDone : kExitFailed;
}

}  // namespace
}  // namespace mwp

int main(int argc, char** argv) {
  mwp::ProgramArguments arguments(argc, argv);
  return mwp::Main(arguments.count(), arguments.values());
}
