// The refusals of the run that only the dialog can reach.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "patch/PatchRun.h"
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
    request.size = TargetResolution{1024, 768};
    RecordingReporter reporter;

    EXPECT_FALSE(RunPatch(request, reporter));

    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(reporter.logs.empty());
    struct stat info;
    EXPECT_NE(stat(folder.Path("Backup").c_str(), &info), 0) << "nothing may be created";
  }
}

}  // namespace
}  // namespace mwp
