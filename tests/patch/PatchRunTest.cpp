// The refusals of the run that come before it changes anything.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "patch/PatchRun.h"
#include "patch/RunPreparation.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/PathSeparator.h"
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
  const char* message;
};

TEST(PatchRunTest, RefusalsComeInTheirOrder) {
  const RefusalCase cases[] = {
      {true, false, "Error! File data.dat must be extracted and renamed/deleted!"},
      {true, true, "Error! File data.dat must be extracted and renamed/deleted!"},
      {false, false, "Error! Morvessan.exe not found!"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.message);
    GameFolder folder;
    ASSERT_FALSE(folder.path().empty());
    if (c.dataDat) folder.Touch("data.dat");
    if (c.executable) folder.Touch("Morvessan.exe");
    PatchRequest request;
    request.gameFolder = folder.path();
    request.size = TargetResolution{1024, 768};
    RecordingReporter reporter;

    EXPECT_FALSE(RunPatch(request, reporter));

    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
    // The missing game is followed by the folder where it was looked for.
    std::vector<std::string> logs;
    if (!c.dataDat) logs.push_back("The folder searched for it: " + folder.path() + "\n");
    EXPECT_EQ(reporter.logs, logs);
    struct stat info;
    EXPECT_NE(stat(folder.Path("Backup").c_str(), &info), 0) << "nothing may be created";
  }
}

// What a front end checks before it refuses a choice that names no size: the
// refusals that the run makes before the size, and only those.
TEST(PatchRunTest, TheChecksBeforeTheSizeRefuseOnlyAnUnextractedGame) {
  const RefusalCase cases[] = {
      {true, false, "Error! File data.dat must be extracted and renamed/deleted!"},
      {true, true, "Error! File data.dat must be extracted and renamed/deleted!"},
      {false, false, nullptr},
      {false, true, nullptr},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.message == nullptr ? "passes" : c.message);
    GameFolder folder;
    ASSERT_FALSE(folder.path().empty());
    if (c.dataDat) folder.Touch("data.dat");
    if (c.executable) folder.Touch("Morvessan.exe");
    RecordingReporter reporter;

    EXPECT_EQ(CheckFolderBeforeTheSize(folder.path(), reporter), c.message == nullptr);

    std::vector<std::string> expected;
    if (c.message != nullptr) expected.push_back(c.message);
    EXPECT_EQ(reporter.messages, expected);
    EXPECT_TRUE(reporter.logs.empty());
    struct stat info;
    EXPECT_NE(stat(folder.Path("Backup").c_str(), &info), 0) << "nothing may be created";
  }
}

// A front end that starts on a folder where a swap was cut off says so once,
// and takes away what interrupted runs left; the mark stays for the run that
// completes the folder.
TEST(PatchRunTest, AFrontEndStartingOnACutOffSwapSaysSoAndTidiesUp) {
  GameFolder folder;
  folder.Touch("Morvessan.exe");
  const std::string leftoverFolder = folder.Path(".Backup.mwp-tmp000001" MWP_SEP);
  const std::vector<std::string> leftovers = {folder.Path(".Morvessan.exe.mwp-tmp000002"),
                                              leftoverFolder + "Morvessan.exe"};
  ASSERT_TRUE(MakeDirs(folder.Path("Backup" MWP_SEP)).ok());
  RecordingReporter quiet;
  TidyGameFolderAtStart(folder.path(), "Press Apply to complete it.", quiet);
  EXPECT_TRUE(quiet.logs.empty()) << "no mark, nothing to say";
  ASSERT_TRUE(MakeDirs(leftoverFolder).ok());
  for (const std::string& path : leftovers) {
    ASSERT_TRUE(WriteFileAtomically(path, {'x'}).ok());
  }
  const std::string mark = folder.Path("Backup" MWP_SEP "Swap in progress.txt");
  ASSERT_TRUE(WriteFileAtomically(mark, {'x'}).ok());
  RecordingReporter reporter;

  TidyGameFolderAtStart(folder.path(), "Press Apply to complete it.", reporter);

  EXPECT_EQ(reporter.logs, std::vector<std::string>{
                               "A run of this tool was cut off here before it finished: some game "
                               "files are new and others not. Press Apply to complete it.\n"});
  EXPECT_TRUE(reporter.messages.empty());
  for (const std::string& path : leftovers) EXPECT_FALSE(FileExists(path)) << path;
  EXPECT_FALSE(DirExists(leftoverFolder));
  EXPECT_TRUE(FileExists(mark));
}

}  // namespace
}  // namespace mwp
