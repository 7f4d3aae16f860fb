#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ExeTestFiles.h"
#include "StandInExecutable.h"
#include "exepatch/ExeCodePatches.h"
#include "exepatch/ExeImage.h"
#include "support/ExecutableFile.h"

namespace mwp {
namespace {

using Bytes = std::vector<uint8_t>;

// Written here rather than with the tool's byte-order code, which the check uses.
void Set16(Bytes& bytes, size_t at, uint32_t value) {
  // The lowest byte goes first, so 0x8664 is stored as 64 86, and bits above the sixteenth are
  // dropped. The checked access throws if a case names a field outside the bytes, rather than
  // writing there.
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void Set32(Bytes& bytes, size_t at, uint32_t value) {
  // The low half comes first: 0x10000000 becomes 00 00 00 10.
  Set16(bytes, at, value & 0xFFFF);
  Set16(bytes, at + 2, value >> 16);
}

// The header is written over the random bytes, so everything outside it still depends on the seed
// alone. The same size and seed give the same bytes.
Bytes StandIn(size_t size, uint32_t seed) {
  Bytes bytes = RandomBytes(size, seed);
  WriteStandInExecutableHeader(bytes);
  return bytes;
}

// Fields of the stand-in's headers.
constexpr size_t kMachine = kStandInPeHeader + 4;
// In the PE format a four-byte signature comes before the file header, whose section count is 2
// bytes in and whose optional header size is 16 bytes in; hence 6 and 20.
constexpr size_t kSectionCount = kStandInPeHeader + 6;
constexpr size_t kOptionalHeaderSize = kStandInPeHeader + 20;
// The image base takes bytes 28 to 31 of a 32-bit optional header, so the case below that states a
// size of 28 cuts it off entirely.
constexpr size_t kImageBase = kStandInOptionalHeader + 28;
constexpr size_t kSectionAddress = kStandInSectionHeader + 12;
constexpr size_t kSectionRawSize = kStandInSectionHeader + 16;

TEST(ExeImage, AcceptsTheStandIn) {
  // The least size, and that of the executable of make-sample-game.
  for (size_t size : {size_t{kExpectedMinimumExecutableSize}, size_t{0x320000}}) {
    const Bytes bytes = StandIn(size, 21);
    Status status = CheckExecutableLayout(bytes.data(), bytes.size());
    EXPECT_TRUE(status.ok()) << size << " bytes: " << status.message();
  }
}

TEST(ExeImage, RefusesADamagedHeaderSayingWhy) {
  struct DamageCase {
    const char* name;
    void (*damage)(Bytes& bytes);
    const char* reason;  // part of the message
  };
  // Each case breaks one thing in otherwise good bytes, so the reason in the message can only come
  // from that damage. The offset 0xFFFFFFF0 is there for 32-bit sums: adding 24 to it wraps around
  // to 8, which would look like a position well inside the file.
  const DamageCase cases[] = {
      {"one byte short", [](Bytes& b) { b.pop_back(); },
       "it is 3245955 bytes long, at least 3245956 expected"},
      {"no MZ", [](Bytes& b) { b[0] = 'Z'; }, "does not start with \"MZ\""},
      {"a header offset past the end", [](Bytes& b) { Set32(b, 0x3C, uint32_t(b.size() - 10)); },
       "points past the end of the file"},
      {"a header offset that wraps around", [](Bytes& b) { Set32(b, 0x3C, 0xFFFFFFF0); },
       "points past the end of the file"},
      {"a 16-bit program's signature", [](Bytes& b) { b[kStandInPeHeader] = 'N'; },
       "no \"PE\" signature"},
      {"x64", [](Bytes& b) { Set16(b, kMachine, 0x8664); }, "64-bit"},
      {"ARM", [](Bytes& b) { Set16(b, kMachine, 0x1C0); }, "machine type 0x1C0"},
      {"PE32+", [](Bytes& b) { Set16(b, kStandInOptionalHeader, 0x20B); }, "64-bit"},
      {"an optional header without an image base",
       [](Bytes& b) { Set16(b, kOptionalHeaderSize, 28); }, "optional header is cut short"},
      {"another image base", [](Bytes& b) { Set32(b, kImageBase, 0x10000000); },
       "its image base is 0x10000000, not 0x400000"},
      {"a section loaded elsewhere", [](Bytes& b) { Set32(b, kSectionAddress, 0x2000); },
       "do not place the patched code at the expected file positions"},
      {"a section one byte short of the farthest write",
       [](Bytes& b) {
         // The section's data starts at kStandInSectionStart, so this size makes it end one byte
         // before the minimum file size, and the last byte that patching writes falls outside it.
         Set32(b, kSectionRawSize,
               uint32_t(kExpectedMinimumExecutableSize) - kStandInSectionStart - 1);
       },
       "do not cover all of the code"},
      {"no section", [](Bytes& b) { Set16(b, kSectionCount, 0); }, "do not cover all of the code"},
      {"a section count of 0xFFFF", [](Bytes& b) { Set16(b, kSectionCount, 0xFFFF); },
       "it counts 65535 sections; Windows loads no program with more than 96"},
      {"a section's data past the end",
       [](Bytes& b) { Set32(b, kSectionRawSize, uint32_t(b.size()) - kStandInSectionStart + 1); },
       "its sections run past the end of the file"},
      {"a section table past the end",
       [](Bytes& b) {
         // The headers moved up so that the one entry of the table lacks a byte.
         const size_t moved = b.size() - (kStandInSectionHeader - kStandInPeHeader) - 39;
         // A section table entry is 40 bytes long and would now start 39 bytes before the end.
         // Only the headers in front of the table are copied, as the check has to refuse the table
         // by its position.
         std::copy(b.begin() + kStandInPeHeader, b.begin() + kStandInSectionHeader,
                   b.begin() + moved);
         // The field at 0x3C tells where the PE header starts; without this the check would still
         // find the undamaged headers.
         Set32(b, 0x3C, uint32_t(moved));
       },
       "its section table runs past the end of the file"},
  };
  const Bytes good = StandIn(kExpectedMinimumExecutableSize, 22);
  for (const DamageCase& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    Status status = CheckExecutableLayout(bytes.data(), bytes.size());
    EXPECT_FALSE(status.ok()) << c.name;
    EXPECT_NE(status.message().find(c.reason), std::string::npos)
        << c.name << ": " << status.message();
  }
}

// One patch in place is enough: the game's own code holds none of them, and
// an executable with part of a conversion set back is still not the game's.
TEST(ExeImage, RecognisesAConvertedExecutableByAnyOnePatchWhateverItsSize) {
  const Bytes original = StandIn(kExpectedMinimumExecutableSize, 23);
  // The later expectations need this: if the random bytes held a patch by chance, finding one
  // after copying would mean nothing.
  EXPECT_FALSE(HoldsAnyCodePatch(original.data(), original.size()));

  ScratchFolder folder;
  const std::string path = folder.Path("Morvessan.exe");
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    // Written anew for each size, so the second round does not start from the first round's
    // patches.
    WriteBytes(path, original);
    Status status = PatchExecutableFile(path, {width, height}, true);
    ASSERT_TRUE(status.ok()) << status.message();
    const Bytes patched = ReadBytes(path);
    EXPECT_TRUE(HoldsAnyCodePatch(patched.data(), patched.size()));
    EXPECT_TRUE(CheckExecutableLayout(patched.data(), patched.size()).ok());

    // Each patch alone, on the game's own bytes: found, but for patches 1
    // and 2, which are values only; and found no more when the file ends
    // before its last byte.
    for (const ExeCodePatch& patch : ExeCodePatchList) {
      Bytes one = original;
      // Taken from the patched file rather than from the patch's text, so that the fields for
      // width and height hold real values.
      std::copy_n(patched.begin() + patch.position, patch.length, one.begin() + patch.position);
      // The text of a patch that is only a value opens with '{' instead of a hex byte, and the
      // expected answer is chosen by that.
      EXPECT_EQ(HoldsAnyCodePatch(one.data(), one.size()), patch.bytes[0] != '{')
          << "patch at 0x" << std::hex << patch.position;
      // The size passed leaves out just the last byte of the patch, though the vector still holds
      // it.
      EXPECT_FALSE(HoldsAnyCodePatch(one.data(), patch.position + patch.length - 1))
          << "patch at 0x" << std::hex << patch.position;
    }
  }
}

}  // namespace
}  // namespace mwp
