/*
 * Tests the patching of a whole file on disk, with the table rows and the code patches applied
 * together. Each test puts seeded random bytes in a scratch folder, runs PatchExecutableFile on
 * the path and reads the file back. The results are judged by which bytes changed, by a digest of
 * the whole file, by a second run, and by the error and the untouched contents when a file is
 * refused.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ExeTestFiles.h"
#include "exepatch/ExeCodePatches.h"
#include "exepatch/ExePatchTable.h"
#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "support/ExecutableFile.h"
#include "support/SystemReasons.h"

namespace mwp {
namespace {

// A little more than the minimum, so that bytes past the farthest write are checked too.
constexpr size_t kStandInSize = kExpectedMinimumExecutableSize + 4096;

// True for every byte that some table row or code patch writes.
std::vector<bool> WrittenBytes(size_t fileSize) {
  // Built from the same two lists that the patching uses, so a new row or patch is allowed for
  // without a change here. Positions that are written twice are simply marked twice.
  std::vector<bool> written(fileSize, false);
  auto mark = [&written](uint32_t position, uint32_t length) {
    // The checked access throws when a write lies past fileSize, so the size given must reach the
    // farthest write.
    for (uint32_t i = 0; i < length; ++i) written.at(position + i) = true;
  };
  for (const ExePatchRow& row : ExePatchTable) {
    uint32_t length = 4;
    // A row writes a 32-bit value unless its mode is kWriteBytes; then it writes code, two bytes
    // for kTwoNops and seven otherwise. A kind of another length needs its own case here.
    if (row.mode == kWriteBytes) length = row.kind == kTwoNops ? 2 : 7;
    // Rows give addresses in the loaded program, which starts at 0x400000, while code patches give
    // file positions: address 0x718780 is file position 0x318780.
    mark(row.address - 0x400000, length);
  }
  for (const ExeCodePatch& patch : ExeCodePatchList) mark(patch.position, patch.length);
  return written;
}

TEST(PatchExecutable, ChangesNoByteOutsideTheRowsAndPatches) {
  ScratchFolder folder;
  const std::string path = folder.Path("Morvessan.exe");
  const std::vector<uint8_t> original = RandomBytes(kStandInSize, 3);
  WriteBytes(path, original);

  // The order inside this call matters. Patch 11 covers 0x113993 to 0x113998 and a table row
  // writes four bytes from 0x113995, so the table has to come first; the other way round, width -
  // 400 would overwrite most of the jump.
  Status status = PatchExecutableFile(path, {1024, 768}, true);
  ASSERT_TRUE(status.ok()) << status.message();

  const std::vector<uint8_t> patched = ReadBytes(path);
  ASSERT_EQ(patched.size(), original.size());
  const std::vector<bool> written = WrittenBytes(patched.size());
  for (size_t i = 0; i < patched.size(); ++i) {
    if (!written[i] && patched[i] != original[i]) {
      ADD_FAILURE() << "byte at file position 0x" << std::hex << i << " changed";
      // One changed byte is enough to fail; a misplaced write could otherwise report thousands.
      break;
    }
  }
  // The code patch covers what the table wrote there (width - 400 = 70 02 00 00).
  ExpectBytesAt(patched, {0x113995, {0x02, 0x00, 0x00, 0x90}});
  ExpectBytesAt(patched, {0x318780, {0x01, 0x00, 0x00, 0x00}});
  ExpectBytesAt(patched, {0x1A7983, {0xB8, 0x00, 0x04, 0x00, 0x00, 0x39, 0xC2}});
}

// The whole patched stand-in, pinned by its digest: a changed value kind in a
// table row or a changed byte in a code patch shows at once, wherever it is.
TEST(PatchExecutable, PatchedStandInHasTheStatedDigest) {
  struct DigestCase {
    int32_t width;
    int32_t height;
    bool fullscreen;
    uint64_t digest;
  };
  // The digests also depend on the seed 17 and on kStandInSize, so changing either calls for new
  // values, even when the patches stay the same.
  const DigestCase cases[] = {
      {800, 600, true, 0x552C56FAEF78BFF1u},   {800, 600, false, 0x6E3099FBA73294A4u},
      {1280, 720, true, 0xC7864B9CD7376980u},  {1280, 720, false, 0xFD8529BEF601D4BDu},
      {2560, 1440, true, 0x3A007F5E23A91ABDu}, {2560, 1440, false, 0x0401A13C04DEAF80u},
  };
  ScratchFolder folder;
  const std::string path = folder.Path("Morvessan.exe");
  const std::vector<uint8_t> original = RandomBytes(kStandInSize, 17);
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.fullscreen ? " fullscreen" : " windowed"));
    // Restores the unpatched bytes, so that no digest depends on the cases before it.
    WriteBytes(path, original);
    Status status = PatchExecutableFile(path, {c.width, c.height}, c.fullscreen);
    ASSERT_TRUE(status.ok()) << status.message();
    const uint64_t digest = testing_support::Fnv1a64(ReadBytes(path));
    // Printed in hexadecimal like the table above, so that after an intended change the new value
    // can be copied from the failure.
    EXPECT_EQ(digest, c.digest) << "the digest is 0x" << std::hex << std::uppercase << digest;
  }
}

TEST(PatchExecutable, PatchingTwiceGivesTheSameFileAsOnce) {
  ScratchFolder folder;
  const std::string path = folder.Path("Morvessan.exe");
  WriteBytes(path, RandomBytes(kStandInSize, 5));

  ASSERT_TRUE(PatchExecutableFile(path, {1280, 720}, false).ok());
  const std::vector<uint8_t> once = ReadBytes(path);
  // This run starts from the first run's output, so a patch that built on the bytes already there,
  // say by adding to them, would show as a difference.
  ASSERT_TRUE(PatchExecutableFile(path, {1280, 720}, false).ok());
  EXPECT_TRUE(ReadBytes(path) == once);
}

TEST(PatchExecutable, AcceptsAFileOfExactlyTheExpectedSizeWithoutGrowingIt) {
  ScratchFolder folder;
  const std::string path = folder.Path("Morvessan.exe");
  WriteBytes(path, RandomBytes(kExpectedMinimumExecutableSize, 9));

  Status status = PatchExecutableFile(path, {800, 600}, true);
  ASSERT_TRUE(status.ok()) << status.message();
  const std::vector<uint8_t> patched = ReadBytes(path);
  EXPECT_EQ(patched.size(), kExpectedMinimumExecutableSize);
  // The minimum size is 0x318784, so this flag fills the last four bytes of the file.
  ExpectBytesAt(patched, {0x318780, {0x01, 0x00, 0x00, 0x00}});
}

TEST(PatchExecutable, RefusesWhatIsNotTheExecutableAndLeavesItAsItWas) {
  struct RefusalCase {
    const char* name;
    const char* fileName;
    // Puts something (or nothing) at the path; returns the text the error must hold.
    std::string (*prepare)(const std::string& path);
  };
  const RefusalCase cases[] = {
      {"one byte too short", "Short.exe",
       [](const std::string& path) {
         WriteBytes(path, RandomBytes(kExpectedMinimumExecutableSize - 1, 13));
         return std::string("3245955");
       }},
      {"empty", "Empty.exe",
       [](const std::string& path) {
         WriteBytes(path, {});
         return std::string("0 bytes");
       }},
      {"missing", "Missing.exe",
       [](const std::string& path) { return testing_support::ReasonForMissing(path); }},
      {"a folder", "Folder.exe",
       [](const std::string& path) {
         EXPECT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(path)));
         return NotAFileReason(NotAFile::kFolder);
       }},
  };

  ScratchFolder folder;
  for (const RefusalCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const std::string path = folder.Path(testCase.fileName);
    // Has to run before the state is recorded, since it creates what the path holds.
    const std::string reason = testCase.prepare(path);
    // Without a file there are no bytes to compare. The check after the call then asks only that
    // FileExists gives the same answer, which catches a file newly made at the missing path.
    const bool isFile = FileExists(path);
    const std::vector<uint8_t> before = isFile ? ReadBytes(path) : std::vector<uint8_t>{};

    Status status = PatchExecutableFile(path, {1024, 768}, true);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
    EXPECT_NE(status.message().find(reason), std::string::npos) << status.message();

    EXPECT_EQ(FileExists(path), isFile);
    if (isFile) {
      EXPECT_TRUE(ReadBytes(path) == before);
    }
  }
}

}  // namespace
}  // namespace mwp
