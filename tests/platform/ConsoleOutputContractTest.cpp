// Output that goes to a file or a pipe rather than to a console keeps the
// tool's UTF-8 byte for byte on every system.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ConsoleOutput.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

TEST(ConsoleOutputContractTest, AFileGetsTheUtf8BytesUnchanged) {
  testing_support::ScratchFolder scratch;
  const std::string path = scratch.Path("output");
  // Two letters beyond ASCII, one beyond the 16-bit range of UTF-16.
  const std::string text = "M\xC3\xB6rvessan \xF0\x9F\x8E\xAE\n";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteOutput(file, text));
  EXPECT_TRUE(WriteOutput(file, ""));
  std::fclose(file);
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

}  // namespace
}  // namespace mwp
