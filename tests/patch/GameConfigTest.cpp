/*
 * Tests how a run writes the screen size into the game's configuration, from staging to the swap.
 * Each test prepares the file, its mode or its folder through the fixture, calls UpdateGameConfig,
 * and then checks the bytes, the permission bits or the error. Failures must name the
 * configuration's path, so that the user can tell which file is meant.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/StagedFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

// Stages the configuration of the game folder `gameFolder` (which ends in a
// separator) and swaps it in at once, as a run does among its other files.
Status UpdateGameConfig(const std::string& gameFolder, TargetResolution target) {
  const std::string path = gameFolder + kConfigName;
  StagedFiles staged;
  Status status = StageGameConfig(path, target, staged);
  // A failed staging returns before PublishAll, so its own message reaches the test and nothing is
  // swapped in.
  if (!status.ok()) return status;
  PublishOutcome outcome;
  return staged.PublishAll(outcome);
}

class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // folder path.
    ASSERT_FALSE(scratch_.path().empty());
    folder_ = scratch_.path();
    path_ = folder_ + "Morvessan.CFG";
  }

  void WriteConfig(const std::string& text, mode_t mode) {
    ASSERT_TRUE(WriteFileAtomically(path_, std::vector<uint8_t>(text.begin(), text.end())).ok());
    // The mode is set after the write, so it does not depend on the umask or on the mode the
    // writer gives the file. An ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
  }

  std::string ReadConfig() const {
    std::vector<uint8_t> bytes;
    Status status = ReadWholeFile(path_, bytes);
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(status.ok()) << status.message();
    return std::string(bytes.begin(), bytes.end());
  }

  mode_t ModeOfConfig() const {
    struct stat info {};
    EXPECT_EQ(::stat(path_.c_str(), &info), 0);
    // Drops the file type bits that stat reports along with the permissions: 0100654 for a regular
    // file becomes 0654.
    return info.st_mode & 07777;
  }

  testing_support::ScratchFolder scratch_{"game-config"};
  std::string folder_;
  std::string path_;
};

TEST_F(GameConfigTest, MissingFileIsCreated) {
  Status status = UpdateGameConfig(folder_, {1024, 768});
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(ReadConfig(), "[Options]\r\nScreen Width=1024\r\nScreen Height=768\r\n");
}

TEST_F(GameConfigTest, SecondRunReplacesValuesAndKeepsTheRest) {
  WriteConfig(
      "[Player]\r\nName=Ari\r\n[Options]\r\nScreen Width=800\r\nScreen Height=600\r\n"
      "Gamma=3\r\n",
      0644);
  ASSERT_TRUE(UpdateGameConfig(folder_, {1024, 768}).ok());
  // The second run must find the keys where the first left them: the width goes from 800 to 1024
  // to 1280. The height of -1 is written as it is, sign included.
  ASSERT_TRUE(UpdateGameConfig(folder_, {1280, -1}).ok());
  EXPECT_EQ(ReadConfig(),
            "[Player]\r\nName=Ari\r\n[Options]\r\nScreen Width=1280\r\nScreen Height=-1\r\n"
            "Gamma=3\r\n");
}

TEST_F(GameConfigTest, ReadOnlyFileLosesOnlyTheMark) {
  // Mode 0454 lacks the owner's write bit. The update may add that bit alone, 0454 | 0200 = 0654,
  // and must keep the group's and others' bits.
  WriteConfig("[Options]\nScreen Width=800\nScreen Height=600\n", 0454);
  Status status = UpdateGameConfig(folder_, {1920, 1080});
  ASSERT_TRUE(status.ok()) << status.message();
  // Starts as true, so the check below fails unless the call really clears it.
  bool readOnly = true;
  ASSERT_TRUE(IsMarkedReadOnly(path_, readOnly).ok());
  EXPECT_FALSE(readOnly);
#ifndef _WIN32
  // Windows keeps no group or other bits; the platform tests check its other marks.
  EXPECT_EQ(ModeOfConfig(), static_cast<mode_t>(0654));
#endif
  EXPECT_EQ(ReadConfig(), "[Options]\nScreen Width=1920\nScreen Height=1080\n");
}

TEST_F(GameConfigTest, FolderUnderTheFileNameIsAnError) {
  // Puts a folder where the file belongs, so the path exists but cannot be read as a file.
  ASSERT_TRUE(MakeDirs(path_).ok());
  Status status = UpdateGameConfig(folder_, {1024, 768});
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(path_), std::string::npos) << status.message();
}

// Permission bits do not stop the superuser, so these only mean something for
// an ordinary user; Windows has none.
bool PermissionBitsBind() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() != 0;
#endif
}

TEST_F(GameConfigTest, UnreadableFileIsAnError) {
  if (!PermissionBitsBind()) GTEST_SKIP() << "permission bits do not bind this user";
  // Write-only for the owner: the old text cannot be read, so the update must fail rather than
  // treat the file as missing and start a new one.
  WriteConfig("[Options]\nScreen Width=800\n", 0200);
  Status status = UpdateGameConfig(folder_, {1024, 768});
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(path_), std::string::npos) << status.message();
}

TEST_F(GameConfigTest, UnwritableFolderIsAnErrorAndKeepsTheFile) {
  if (!PermissionBitsBind()) GTEST_SKIP() << "permission bits do not bind this user";
  const std::string original = "[Options]\nScreen Width=800\n";
  WriteConfig(original, 0644);
  // The folder can still be read and entered but takes no new or renamed entries. The file itself
  // stays writable, so the failure comes from the folder, and ReadConfig can still open the file
  // afterwards.
  ASSERT_EQ(::chmod(folder_.c_str(), 0500), 0);
  Status status = UpdateGameConfig(folder_, {1024, 768});
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(path_), std::string::npos) << status.message();
  EXPECT_EQ(ReadConfig(), original);
}

}  // namespace
}  // namespace mwp
