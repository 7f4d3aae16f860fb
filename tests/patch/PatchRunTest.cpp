// The refusals of the run that only the dialog can reach, and the parsing of
// the selected entry.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "patch/PatchRun.h"
#include "patch/TargetResolution.h"

namespace mwp {
namespace {

class RecordingReporter : public RunReporter {
 public:
  void Log(const std::string& line) override { log += line; }
  void ShowMessage(const std::string& message) override { messages.push_back(message); }
  std::string log;
  std::vector<std::string> messages;
};

// An empty game folder for one case, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/mwp-run-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = std::string(pattern) + "/";
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  void Touch(const std::string& name) const { std::ofstream(path + name) << "x"; }
  std::string path;
};

struct RefusalCase {
  bool dataDat;
  bool executable;
  bool selection;
  const char* message;
};

TEST(PatchRunTest, RefusalsComeInTheirOrder) {
  const RefusalCase cases[] = {
      {true, false, false, "Error! File data.dat must be extracted and renamed/deleted!"},
      {false, false, false, "Error!  Resolution doesn't selected!"},
      {false, true, false, "Error!  Resolution doesn't selected!"},
      {false, false, true, "Error! Morvessan.exe not found!"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    if (c.dataDat) folder.Touch("data.dat");
    if (c.executable) folder.Touch("Morvessan.exe");
    PatchRequest request;
    request.gameFolder = folder.path;
    request.hasSelection = c.selection;
    request.selectedEntry = "1024x768";
    RecordingReporter reporter;

    EXPECT_FALSE(RunPatch(request, reporter));

    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(reporter.log, "");
    struct stat info;
    EXPECT_NE(stat((folder.path + "Backup").c_str(), &info), 0) << "nothing may be created";
  }
}

TEST(TargetResolutionTest, ParsesPiecesLikeTheListWritesThem) {
  struct Case {
    const char* entry;
    bool parsed;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {"1280x720", true, 1280, 720},     {"800x600", true, 800, 600}, {"12ax34b", true, 12, 34},
      {"ax600", true, 0, 600},           {"1024x", false, 0, 0},      {"1024", false, 0, 0},
      {"99999999999x600", true, 0, 600}, {"-5x7", true, -5, 7},
  };
  for (const Case& c : cases) {
    TargetResolution resolution;
    EXPECT_EQ(ParseTargetResolution(c.entry, resolution), c.parsed) << c.entry;
    EXPECT_EQ(resolution.width, c.width) << c.entry;
    EXPECT_EQ(resolution.height, c.height) << c.entry;
  }
}

}  // namespace
}  // namespace mwp
