#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "formats/CObject.h"

namespace mwp {
namespace {

using testing_images::Bytes;

std::string PrintOf(CObject& record) {
  testing::internal::CaptureStdout();
  record.Print();
  return testing::internal::GetCapturedStdout();
}

std::string WriteTemporaryFile(const std::string& name, const Bytes& bytes) {
  std::string path = testing::TempDir() + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(CObjectTest, FreshRecordPrintsDefaultsAndAnEmptyLine) {
  CObject record;
  EXPECT_EQ(PrintOf(record),
            "CID: 0x41d80000 0x00000000\n"
            "Num DP: 0\n"
            "Off1, Off2: 0x00000000, 0x00000000\n"
            "\n");
}

TEST(CObjectTest, HeaderIsTwelveLittleEndianBytes) {
  CObject record;
  record.NumDP = -2;
  Bytes written;
  VectorByteSink sink(written);
  ASSERT_TRUE(record.WriteHeader(sink).ok());
  EXPECT_EQ(written, (Bytes{0x00, 0x00, 0xD8, 0x41, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(CObjectTest, WriteHeaderThenReadHeaderRestoresFields) {
  struct Case {
    uint32_t cid0, cid1;
    int32_t numDP;
  };
  for (const Case& c : {Case{0x41D80000, 0, 0}, Case{0xFFFFFFFF, 0x12345678, 2},
                        Case{0, 0x80000000, -1}, Case{7, 9, INT32_MIN}}) {
    CObject written;
    written.CID[0] = c.cid0;
    written.CID[1] = c.cid1;
    written.NumDP = c.numDP;
    Bytes bytes;
    VectorByteSink sink(bytes);
    ASSERT_TRUE(written.WriteHeader(sink).ok());
    MemoryByteSource source(bytes);
    CObject read;
    Status status = read.ReadHeader(source);
    int64_t position = source.Position();
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(read.CID[0], c.cid0);
    EXPECT_EQ(read.CID[1], c.cid1);
    EXPECT_EQ(read.NumDP, c.numDP);
    EXPECT_EQ(position, 12);
  }
}

TEST(CObjectTest, NumDPOfOneReadsOnlyTheTwelveHeaderBytes) {
  Bytes bytes = {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xAA, 0xBB};
  MemoryByteSource source(bytes);
  CObject record;
  ASSERT_TRUE(record.Read(source).ok());
  EXPECT_EQ(record.NumDP, 1);
  EXPECT_EQ(record.Off2, 12);
}

TEST(CObjectTest, ReadRecordsTheStreamPositionsAroundTheRecord) {
  Bytes bytes = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0xD8, 0x41, 0, 0, 0, 0, 3, 0, 0, 0, 0xEE};
  MemoryByteSource source(bytes);
  uint8_t skipped[5];
  ASSERT_TRUE(source.Read(skipped, sizeof skipped));
  CObject record;
  ASSERT_TRUE(record.Read(source).ok());
  EXPECT_EQ(record.Off1, 5);
  EXPECT_EQ(record.Off2, 17);
  EXPECT_EQ(record.NumDP, 3);
  testing::internal::CaptureStdout();
  record.PrintHeader();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CID: 0x41d80000 0x00000000\nNum DP: 3\nOff1, Off2: 0x00000005, 0x00000011\n");
}

TEST(CObjectTest, ShortHeaderIsReported) {
  Bytes bytes = {0, 0, 0xD8, 0x41, 0, 0, 0};
  MemoryByteSource source(bytes);
  CObject record;
  Status status = record.Read(source);
  EXPECT_EQ(status.message(), "damaged record: file ends inside the header");
  EXPECT_EQ(record.CID[0], 0x41D80000u);
}

TEST(CObjectTest, LoadReadsTheWholeFile) {
  std::string path = WriteTemporaryFile("cobject_load.bin", {9, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0});
  CObject record;
  Status status = record.Load(path.c_str());
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(record.CID[0], 9u);
  EXPECT_EQ(record.CID[1], 8u);
  EXPECT_EQ(record.NumDP, 7);
  EXPECT_EQ(record.Off1, 0);
  EXPECT_EQ(record.Off2, 12);
  std::remove(path.c_str());
}

TEST(CObjectTest, LoadErrorsNameTheFile) {
  std::string missing = testing::TempDir() + "no_such_record.frm16";
  CObject record;
  Status status = record.Load(missing.c_str());
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find(missing), std::string::npos) << status.message();

  std::string shortFile = WriteTemporaryFile("cobject_short.bin", {1, 2, 3});
  status = record.Load(shortFile.c_str());
  EXPECT_EQ(status.message(), shortFile + ": damaged record: file ends inside the header");
  std::remove(shortFile.c_str());
}

}  // namespace
}  // namespace mwp
