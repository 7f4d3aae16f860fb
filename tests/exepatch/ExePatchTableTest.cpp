#include <gtest/gtest.h>

#include "ExeTestFiles.h"
#include "exepatch/ExePatchTable.h"
#include "exepatch/ExePatcher.h"

namespace mwp {
namespace {

// Rows whose bytes do not depend on the chosen size or the fullscreen choice.
const std::vector<ExpectedBytes> kFixedRows = {
    {0x18D437, {0x00, 0x00, 0x00, 0x00}},
    {0x2DE90C, {0x00, 0x00, 0x00, 0x40}},
    {0x2DE910, {0xDB, 0xDD, 0x9D, 0x3F}},
    {0x238B24, {0x90, 0x90}},
    {0x238B03, {0x89, 0xD0, 0x90, 0x90, 0x90, 0x90, 0x90}},
};

struct TableCase {
  const char* name;
  int32_t width;
  int32_t height;
  bool fullscreen;
  std::vector<ExpectedBytes> expected;
};

const std::vector<TableCase> kTableCases = {
    {"1024x768 fullscreen",
     1024,
     768,
     true,
     {
         {0x318780, {0x01, 0x00, 0x00, 0x00}},  // fullscreen
         {0x08F2E5, {0x00, 0x04, 0x00, 0x00}},  // width
         {0x08F2D3, {0x5C, 0x02, 0x00, 0x00}},  // height - 164
         {0x2372B9, {0x3A, 0x02, 0x00, 0x00}},  // height - 198
         {0x1AB90C, {0x00, 0xFC, 0xFF, 0xFF}},  // -width
         {0x1AB97B, {0x00, 0xFD, 0xFF, 0xFF}},  // -height
         {0x1AB989, {0x00, 0xFD, 0xFF, 0xFF}},  // -height, rewritten after -width
         {0x1AB991, {0x00, 0xFC, 0xFF, 0xFF}},  // -width, rewritten after -height
         {0x1AAFEC, {0x90, 0xFD, 0xFF, 0xFF}},  // 400 - width
         {0x21BAA8, {0xFF, 0x02, 0x00, 0x00}},  // height - 1
     }},
    {"800x600 windowed",
     800,
     600,
     false,
     {
         {0x318780, {0x00, 0x00, 0x00, 0x00}},  // fullscreen
         // every width - 400 row
         {0x1AAFFE, {0x90, 0x01, 0x00, 0x00}},
         {0x1AADCA, {0x90, 0x01, 0x00, 0x00}},
         {0x1318C7, {0x90, 0x01, 0x00, 0x00}},
         {0x12AE2C, {0x90, 0x01, 0x00, 0x00}},
         {0x113982, {0x90, 0x01, 0x00, 0x00}},
         {0x113995, {0x90, 0x01, 0x00, 0x00}},
         {0x23A7E5, {0x90, 0x01, 0x00, 0x00}},
         {0x23A7FA, {0x90, 0x01, 0x00, 0x00}},
         {0x23A845, {0x90, 0x01, 0x00, 0x00}},
         // every 400 - width row
         {0x1AAFEC, {0x70, 0xFE, 0xFF, 0xFF}},
         {0x1AADB8, {0x70, 0xFE, 0xFF, 0xFF}},
         {0x2463F6, {0x67, 0x01, 0x00, 0x00}},  // height - 241
         {0x21BA66, {0x1F, 0x03, 0x00, 0x00}},  // width - 1
         {0x1AB97B, {0xA8, 0xFD, 0xFF, 0xFF}},  // -height
         {0x1AB90C, {0xE0, 0xFC, 0xFF, 0xFF}},  // -width
         {0x1AB989, {0xA8, 0xFD, 0xFF, 0xFF}},  // -height
         {0x1AB991, {0xE0, 0xFC, 0xFF, 0xFF}},  // -width
     }},
};

TEST(ExePatchTable, WritesTheValuesOfTheChosenSize) {
  for (const TableCase& testCase : kTableCases) {
    SCOPED_TRACE(testCase.name);
    std::vector<uint8_t> patched = RandomBytes(kExpectedMinimumExecutableSize, 7);

    ExeBytes exe(patched, "Morvessan.exe");
    Status status = ApplyExePatchTable(exe, testCase.width, testCase.height, testCase.fullscreen);
    ASSERT_TRUE(status.ok()) << status.message();

    EXPECT_EQ(patched.size(), kExpectedMinimumExecutableSize);
    for (const ExpectedBytes& expected : testCase.expected) ExpectBytesAt(patched, expected);
    for (const ExpectedBytes& expected : kFixedRows) ExpectBytesAt(patched, expected);
  }
}

// Row 0 writes the last four bytes of the expected size: one byte fewer
// fails that write, naming the file, and never grows the bytes.
TEST(ExePatchTable, AWritePastTheEndFailsNamingTheFile) {
  std::vector<uint8_t> bytes = RandomBytes(kExpectedMinimumExecutableSize - 1, 7);
  ExeBytes exe(bytes, "C:/Games/Morvessan/Morvessan.exe");

  Status status = ApplyExePatchTable(exe, 1024, 768, true);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("C:/Games/Morvessan/Morvessan.exe"), std::string::npos)
      << status.message();
  EXPECT_EQ(bytes.size(), kExpectedMinimumExecutableSize - 1);
}

}  // namespace
}  // namespace mwp
