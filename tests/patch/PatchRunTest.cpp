// The refusals of the run that only the dialog can reach, and the parsing of
// the selected entry.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "patch/PatchRun.h"
#include "patch/TargetResolution.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::RecordingReporter;

// An empty game folder for one case.
class GameFolder : public testing_support::ScratchFolder {
 public:
  GameFolder() : testing_support::ScratchFolder("run") {}
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }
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
    GameFolder folder;
    ASSERT_FALSE(folder.path().empty());
    if (c.dataDat) folder.Touch("data.dat");
    if (c.executable) folder.Touch("Morvessan.exe");
    PatchRequest request;
    request.gameFolder = folder.path();
    request.hasSelection = c.selection;
    request.selectedEntry = "1024x768";
    RecordingReporter reporter;

    EXPECT_FALSE(RunPatch(request, reporter));

    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(reporter.logs.empty());
    struct stat info;
    EXPECT_NE(stat(folder.Path("Backup").c_str(), &info), 0) << "nothing may be created";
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
