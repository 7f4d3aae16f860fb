/*
 * Checks the machine code patches on pseudo-random bytes: what they write for a given width and
 * height, where their jumps lead, and that a write past the end is refused. ExeBytes works on the
 * caller's vector, so the tests look for the result in that vector after the call. The expected
 * bytes are literals and do not follow a change in the patch list; such a change has to be made
 * here too.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "ExeTestFiles.h"
#include "exepatch/ExeCodePatches.h"
#include "exepatch/ExePatcher.h"

namespace mwp {
namespace {

// Patches whose bytes do not depend on the chosen size.
const std::vector<ExpectedBytes> kFixedPatches = {
    {0x18D291, {0xEB, 0xC7}},                          // 4
    {0x113993, {0xE9, 0x0F, 0x02, 0x00, 0x00, 0x90}},  // 11
    {0x21C251,
     {0xE8, 0xBA, 0x89, 0xF9, 0xFF, 0xD1, 0xE8, 0x89, 0x44, 0x24, 0x18, 0xEB, 0x45}},  // 16
    {0x21C2CA, {0xDF, 0xE0, 0xEB, 0x52}},                                              // 18
    {0x21CFB1,
     {0xFF, 0x90, 0xCC, 0x00, 0x00, 0x00, 0x8B, 0x18, 0x6A, 0x00, 0xE9, 0x31, 0x02, 0x00,
      0x00}},                                    // 29
    {0x1B3CB8, {0x90, 0x90, 0x90, 0x90, 0x90}},  // 61
    {0x1A7752,
     {0x72, 0x04, 0x89, 0xD0, 0xEB, 0x02, 0x89, 0xC2, 0xE9, 0x07, 0x04, 0x00, 0x00}},  // 67
};

// One resolution with patches whose bytes depend on it. Only the patches listed in `expected` are
// compared, so a case may leave out those it does not care about.
struct CodePatchCase {
  const char* name;
  int32_t width;
  int32_t height;
  std::vector<ExpectedBytes> expected;
};

// The bytes that vary are 32-bit values, lowest byte first. For 1024x768, patch 55 holds 84
// (0x54), which is 768 / 2 - 300, and 112 (0x70), which is 1024 / 2 - 400; patch 5 holds 168
// (0xA8), which is 768 - 600. At 800x600 these all come to zero. A height of -601 gives -300 - 300
// = -600, stored as A8 FD FF FF.
const std::vector<CodePatchCase> kCodePatchCases = {
    {"1024x768",
     1024,
     768,
     {
         {0x1877AB, {0x33, 0x02, 0x00, 0x00}},                                      // 1
         {0x187D73, {0x42, 0xFF, 0xFF, 0xFF}},                                      // 2
         {0x18D326, {0x68, 0xA8, 0x00, 0x00, 0x00, 0xE9, 0x63, 0xFF, 0xFF, 0xFF}},  // 5
         {0x113C04, {0x68, 0x70, 0x02, 0x00, 0x00, 0xE9, 0x8B, 0xFD, 0xFF, 0xFF}},  // 13
         {0x0FC723,
          {0x68, 0x54, 0x00, 0x00, 0x00, 0x68, 0x70, 0x00, 0x00, 0x00, 0xEB, 0xCC}},  // 55
         {0x1A7983,
          {0xB8, 0x00, 0x04, 0x00, 0x00, 0x39, 0xC2, 0xE9, 0xC3, 0xFD, 0xFF, 0xFF}},  // 66
     }},
    {"800x600",
     800,
     600,
     {
         {0x187D73, {0x62, 0xFE, 0xFF, 0xFF}},                                      // 2
         {0x18D326, {0x68, 0x00, 0x00, 0x00, 0x00, 0xE9, 0x63, 0xFF, 0xFF, 0xFF}},  // 5
         {0x0BA1C1,
          {0x68, 0x00, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00, 0xE9, 0xEC, 0x00, 0x00,
           0x00}},                                                                              // 6
         {0x10BFB1, {0x68, 0x00, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00, 0xEB, 0x33}},  // 9
         {0x113BA7, {0x68, 0x00, 0x00, 0x00, 0x00, 0xEB, 0x56}},  // 12
         {0x0FC723,
          {0x68, 0x00, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00, 0xEB, 0xCC}},  // 55
         {0x1C75C7, {0x68, 0x00, 0x00, 0x00, 0x00, 0xEB, 0x7C}},                      // 58
     }},
    {"odd height drops the half",
     1024,
     601,
     {
         {0x0FC723,
          {0x68, 0x00, 0x00, 0x00, 0x00, 0x68, 0x70, 0x00, 0x00, 0x00, 0xEB, 0xCC}},  // 55
         {0x18D326, {0x68, 0x01, 0x00, 0x00, 0x00, 0xE9, 0x63, 0xFF, 0xFF, 0xFF}},    // 5
     }},
    // Halving truncates toward zero: -601 / 2 is -300, not -301.
    {"negative odd values halve toward zero",
     799,
     -601,
     {
         {0x0FC723,
          {0x68, 0xA8, 0xFD, 0xFF, 0xFF, 0x68, 0xFF, 0xFF, 0xFF, 0xFF, 0xEB, 0xCC}},  // 55
     }},
};

TEST(ExeCodePatches, WritesEachPatchWithItsResolutionFields) {
  for (const CodePatchCase& testCase : kCodePatchCases) {
    SCOPED_TRACE(testCase.name);
    // Fresh bytes for each case, so that a patch left by the case before cannot pass for one
    // written now.
    std::vector<uint8_t> patched = RandomBytes(kExpectedMinimumExecutableSize, 11);

    ExeBytes exe(patched, "Morvessan.exe");
    Status status = WriteExeCodePatches(exe, testCase.width, testCase.height);
    ASSERT_TRUE(status.ok()) << status.message();

    EXPECT_EQ(patched.size(), kExpectedMinimumExecutableSize);
    for (const ExpectedBytes& expected : testCase.expected) ExpectBytesAt(patched, expected);
    for (const ExpectedBytes& expected : kFixedPatches) ExpectBytesAt(patched, expected);
  }
}

TEST(ExeCodePatches, JumpCheckRefusesAJumpThatGoesAstray) {
  // The unchanged list has to pass first; otherwise the refusals below would prove nothing about
  // the changed bytes.
  ASSERT_TRUE(JumpsLandOnPatchesOrExits(ExeCodePatchList));
  struct AstrayCase {
    const char* name;
    int patchNumber;
    std::string_view bytes;
  };
  // Jump and call distances count from the end of their instruction. In the case for patch 45 the
  // short jump ends at offset 5 and goes 5 further, to offset 10, while the next jump starts at
  // offset 9: it lands inside that instruction. In the case for patch 16 the call's lowest
  // distance byte is BB where the list has BA, which moves its target by one byte.
  const AstrayCase cases[] = {
      {"a short jump one byte further", 38, "8B 81 E0 00 00 00 8B 1C 98 EB 35"},
      {"a short jump into an instruction", 45, "D9 5F 24 EB 05 DB 5C E4 18 E9 E2 01 00 00"},
      {"a call beside its routine", 16, "E8 BB 89 F9 FF D1 E8 89 44 24 18 EB 45"},
      {"a conditional jump with a changed high byte", 33, "8B 47 20 0F 84 CB DE FE FF EB 65"},
      {"a return beside its exit", 60, "68 00 00 00 00 E9 42 F2 FF FF"},
      {"an instruction the check does not know", 40, "89 44 E4 18 CC EB 06"},
  };
  for (const AstrayCase& c : cases) {
    // Each case starts from a new copy, so exactly one patch differs from the accepted list.
    ExeCodePatchArray changed = ExeCodePatchList;
    // Patch numbers count from 1 and the array from 0: patch 38 is element 37.
    changed[static_cast<size_t>(c.patchNumber - 1)].bytes = c.bytes;
    EXPECT_FALSE(JumpsLandOnPatchesOrExits(changed)) << c.name;
  }
}

// Bytes that end before the first patch: its write fails, naming the file,
// and never grows them.
TEST(ExeCodePatches, AWritePastTheEndFailsNamingTheFile) {
  std::vector<uint8_t> bytes = RandomBytes(ExeCodePatchList[0].position, 11);
  // The test makes no file of this name; the path only has to come back in the error message.
  ExeBytes exe(bytes, "C:/Games/Morvessan/Morvessan.exe");

  Status status = WriteExeCodePatches(exe, 1024, 768);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("C:/Games/Morvessan/Morvessan.exe"), std::string::npos)
      << status.message();
  EXPECT_EQ(bytes.size(), ExeCodePatchList[0].position);
}

}  // namespace
}  // namespace mwp
