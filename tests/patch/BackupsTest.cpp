#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "patch/Backups.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// The game's executable is put back to exactly its backup, whether it differs
// in a few places (written back where it differs) or in its length (copied).
TEST(RestoreExecutableTest, LeavesExactlyTheBackup) {
  const std::vector<uint8_t> backup = Pattern(300 * 1024 + 17);
  std::vector<uint8_t> patchedTwice = backup;
  patchedTwice[5] ^= 0xFF;
  patchedTwice[200 * 1024] ^= 0x01;
  patchedTwice.back() ^= 0x80;
  const std::vector<uint8_t> shorter(backup.begin(), backup.begin() + 1000);
  std::vector<uint8_t> longer = backup;
  longer.push_back(0);

  for (const std::vector<uint8_t>& game : {patchedTwice, shorter, longer, backup}) {
    testing_support::ScratchFolder folder("restore");
    ASSERT_TRUE(MakeDirs(folder.Path("Backup")).ok());
    ASSERT_TRUE(WriteFileAtomically(folder.Path("Backup/Morvessan.exe"), backup).ok());
    ASSERT_TRUE(WriteFileAtomically(folder.Path("Morvessan.exe"), game).ok());

    Status status = RestoreExecutable(folder.path());

    ASSERT_TRUE(status.ok()) << status.message();
    std::vector<uint8_t> restored;
    ASSERT_TRUE(ReadWholeFile(folder.Path("Morvessan.exe"), restored).ok());
    EXPECT_EQ(restored, backup) << "game executable of " << game.size() << " bytes";
  }
}

TEST(RestoreExecutableTest, AMissingBackupIsAnErrorNamingIt) {
  testing_support::ScratchFolder folder("restore");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("Morvessan.exe"), Pattern(10)).ok());

  Status status = RestoreExecutable(folder.path());

  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find(folder.Path("Backup/Morvessan.exe")), std::string::npos)
      << status.message();
}

}  // namespace
}  // namespace mwp
