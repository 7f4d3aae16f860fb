#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "patch/Backups.h"
#include "patch/StagedFiles.h"
#include "platform/Files.h"
#include "platform/PathSeparator.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Contents(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes).ok()) << path;
  return bytes;
}

TEST(BackupsTest, AFileInThePlaceOfTheBackupFolderIsRefusedWithTheReason) {
  testing_support::ScratchFolder folder("backups");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("Backup"), Bytes("x")).ok());

  Status status = EnsureBackupFolder(folder.path());

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().rfind("Can't create directory: " + folder.Path("Backup" MWP_SEP), 0),
            0u)
      << status.message();
  EXPECT_NE(status.message().find("in the way"), std::string::npos) << status.message();
}

TEST(BackupsTest, ABackupIsMadeOnceAndNeverRefreshed) {
  testing_support::ScratchFolder folder("backups");
  ASSERT_TRUE(EnsureBackupFolder(folder.path()).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("game.frm16"), Bytes("first")).ok());
  ASSERT_TRUE(BackupIfMissing(folder.Path("game.frm16"), folder.Path("Backup/game.frm16")).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("game.frm16"), Bytes("second")).ok());
  ASSERT_TRUE(BackupIfMissing(folder.Path("game.frm16"), folder.Path("Backup/game.frm16")).ok());

  EXPECT_EQ(Contents(folder.Path("Backup/game.frm16")), Bytes("first"));
  EXPECT_TRUE(BackupIfMissing(folder.Path("absent"), folder.Path("Backup/absent")).ok());
  EXPECT_FALSE(FileExists(folder.Path("Backup/absent")));
}

// A missing game file is nothing to save, but a backup that can't be written
// is an error even when what is missing is the folder it goes into.
TEST(BackupsTest, OnlyAMissingSourceIsNoError) {
  testing_support::ScratchFolder folder("backups");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("game.frm16"), Bytes("x")).ok());

  Status noSource = BackupIfMissing(folder.Path("absent"), folder.Path("absent.bak"));
  Status noFolder = BackupIfMissing(folder.Path("game.frm16"), folder.Path("gone/game.frm16"));

  EXPECT_TRUE(noSource.ok()) << noSource.message();
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.kind(), StatusKind::kIo);
  EXPECT_NE(noFolder.message().find(folder.Path("gone/game.frm16")), std::string::npos);
}

// No destination changes until every staged file is complete; what is not
// published is removed.
TEST(StagedFilesTest, PublishesAllTogetherAndLeavesNoTemporaries) {
  testing_support::ScratchFolder folder("staged");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("a"), Bytes("old a")).ok());
  {
    StagedFiles staged;
    ASSERT_TRUE(StageContents("new a", 5, staged.Add(folder.Path("a"))).ok());
    staged.Add(folder.Path("b"));  // never written: the set is incomplete

    bool undone = false;
    Status status = staged.PublishAll(undone);

    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(folder.Path("b")), std::string::npos) << status.message();
  }
  EXPECT_EQ(Contents(folder.Path("a")), Bytes("old a"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.path(), names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"a"});

  StagedFiles staged;
  ASSERT_TRUE(StageContents("new a", 5, staged.Add(folder.Path("a"))).ok());
  ASSERT_TRUE(StageContents("new b", 5, staged.Add(folder.Path("b"))).ok());
  bool undone = false;
  ASSERT_TRUE(staged.PublishAll(undone).ok());
  EXPECT_EQ(Contents(folder.Path("a")), Bytes("new a"));
  EXPECT_EQ(Contents(folder.Path("b")), Bytes("new b"));
}

}  // namespace
}  // namespace mwp
