/*
 * Holds the memory source and the file source to the same reading rules, and checks that the
 * vector sink appends. SourceOver builds either kind from the same bytes, and the test parameter
 * picks which, so each parameterised test runs once for memory and once for a file. The rule that
 * differs between the two calls is what a lack of bytes does: Read uses up what is left, Append
 * takes nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/ByteStream.h"

namespace mwp {
namespace {

using Bytes = std::vector<uint8_t>;

// A source over `bytes` of each kind, so that both are held to one contract.
class SourceOver {
 public:
  // The bytes are copied into the object because the tests pass a temporary, which is gone before
  // the first read.
  SourceOver(const Bytes& bytes, bool fromFile) : bytes_(bytes) {
    if (!fromFile) {
      source_ = std::make_unique<MemoryByteSource>(bytes_);
      return;
    }
    file_ = std::tmpfile();
    EXPECT_NE(file_, nullptr);
    if (file_ == nullptr) return;
    EXPECT_EQ(std::fwrite(bytes_.data(), 1, bytes_.size(), file_), bytes_.size());
    // Writing left the position at the end. C also requires a repositioning between writing to a
    // stream and reading from it.
    std::rewind(file_);
    source_ = std::make_unique<FileByteSource>(file_);
  }
  ~SourceOver() {
    // The source reads through file_, so it goes before the file is closed. Closing also deletes
    // the temporary file.
    source_.reset();
    if (file_ != nullptr) std::fclose(file_);
  }
  SourceOver(const SourceOver&) = delete;
  SourceOver& operator=(const SourceOver&) = delete;

  ByteSource& get() { return *source_; }

 private:
  Bytes bytes_;
  FILE* file_ = nullptr;
  std::unique_ptr<ByteSource> source_;
};

class ByteSourceTest : public testing::TestWithParam<bool> {};

TEST_P(ByteSourceTest, ReadsInOrderAndKeepsItsPosition) {
  SourceOver over({1, 2, 3, 4, 5, 6, 7}, GetParam());
  ByteSource& source = over.get();
  uint8_t two[2];
  ASSERT_TRUE(source.Read(two, sizeof two));
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 2);
  // The byte already there shows that Append adds to the vector and does not replace its contents.
  Bytes out = {0xAA};
  ASSERT_TRUE(source.Append(3, out));
  EXPECT_EQ(out, (Bytes{0xAA, 3, 4, 5}));
  EXPECT_TRUE(source.Append(0, out));
  EXPECT_EQ(source.Position(), 5);
}

TEST_P(ByteSourceTest, AShortReadTakesWhatIsLeft) {
  SourceOver over({1, 2, 3}, GetParam());
  ByteSource& source = over.get();
  uint8_t four[4];
  EXPECT_FALSE(source.Read(four, sizeof four));
  // The read failed, yet the three bytes are used up.
  EXPECT_EQ(source.Position(), 3);
}

// A length from a damaged file may claim gigabytes; nothing is allocated or consumed for it.
TEST_P(ByteSourceTest, AnAppendBeyondTheEndIsRefusedWithoutReading) {
  SourceOver over({1, 2, 3}, GetParam());
  ByteSource& source = over.get();
  Bytes out;
  EXPECT_FALSE(source.Append(size_t{1} << 40, out));
  // One byte more than there is, the smallest request that must be refused.
  EXPECT_FALSE(source.Append(4, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(source.Position(), 0);
  // Succeeds only because the refused calls left the position at 0.
  EXPECT_TRUE(source.Append(3, out));
  EXPECT_EQ(out, (Bytes{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, ByteSourceTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& kind) {
                           return std::string(kind.param ? "File" : "Memory");
                         });

TEST(ByteSinkTest, VectorSinkAppendsAfterWhatTheVectorHeld) {
  Bytes out = {9};
  VectorByteSink sink(out);
  ASSERT_TRUE(sink.Write(Bytes{1, 2}.data(), 2).ok());
  // A null pointer is accepted when the length is zero.
  ASSERT_TRUE(sink.Write(nullptr, 0).ok());
  EXPECT_EQ(out, (Bytes{9, 1, 2}));
}

}  // namespace
}  // namespace mwp
