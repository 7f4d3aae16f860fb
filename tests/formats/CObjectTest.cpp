/*
 * Tests how a record's twelve-byte header is read, written, printed and loaded from a file, and
 * which stream positions the record notes on the way. The bytes mostly pass through memory sources
 * and vector sinks; Load gets a scratch file. Printed text goes to standard output and is captured
 * for comparison. An image type is read through a base pointer as well, to hold it to the same
 * rule for positions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "formats/CObject.h"
#include "formats/Frame16.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_images::Bytes;
using testing_support::Cat;

// Only one capture of standard output can be active at a time, so this must not be called between
// another capture's start and end.
std::string PrintOf(CObject& record) {
  testing::internal::CaptureStdout();
  record.Print();
  return testing::internal::GetCapturedStdout();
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
  // The first field is 0x41D80000 with its lowest byte first, and -2 is stored in two's complement
  // as FE FF FF FF.
  EXPECT_EQ(written, (Bytes{0x00, 0x00, 0xD8, 0x41, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(CObjectTest, WriteHeaderThenReadHeaderRestoresFields) {
  struct Case {
    uint32_t cid0, cid1;
    int32_t numDP;
  };
  // The values include all bits set, the top bit alone and the least 32-bit integer, so a lost
  // sign or a swapped byte would show.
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
  // The source holds 14 bytes; an end at 12 shows that the two after the header were left alone.
  EXPECT_EQ(record.Off2, 12);
}

// Off1 and Off2 say where the record starts and ends in its stream, for the
// base record and for an image alike, with other bytes before and after it.
TEST(CObjectTest, ReadRecordsTheStreamPositionsAroundTheRecord) {
  struct Case {
    const char* name;
    std::unique_ptr<CObject> record;
    Bytes bytes;
  };
  // Not const, because reading changes the records, and the first one is printed after the loop.
  Case cases[] = {
      {"base record", std::make_unique<CObject>(), {0, 0, 0xD8, 0x41, 0, 0, 0, 0, 3, 0, 0, 0}},
      {"image", std::make_unique<Frame16>(), testing_images::ExampleFile()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = Cat({Bytes(5, 0xEE), c.bytes, Bytes(3, 0xEE)});
    MemoryByteSource source(stream);
    uint8_t skipped[5];
    // Moves the source to position 5, so that a record assuming it starts at 0 would be caught.
    ASSERT_TRUE(source.Read(skipped, sizeof skipped));
    Status status = c.record->Read(source);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(c.record->Off1, 5);
    EXPECT_EQ(c.record->Off2, 5 + static_cast<int32_t>(c.bytes.size()));
  }
  testing::internal::CaptureStdout();
  // The base record still holds what the loop read: it started at 5 and ended at 5 + 12 = 17,
  // printed as 0x00000011.
  cases[0].record->PrintHeader();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CID: 0x41d80000 0x00000000\nNum DP: 3\nOff1, Off2: 0x00000005, 0x00000011\n");
}

TEST(CObjectTest, ShortHeaderIsReported) {
  // Seven bytes: the first field is whole and the second lacks its last byte.
  Bytes bytes = {0, 0, 0xD8, 0x41, 0, 0, 0};
  MemoryByteSource source(bytes);
  CObject record;
  Status status = record.Read(source);
  EXPECT_EQ(status.message(), "damaged record: file ends inside the header");
  // A failed read keeps the fields that were complete, so the record is not put back to its former
  // state.
  EXPECT_EQ(record.CID[0], 0x41D80000u);
}

TEST(CObjectTest, LoadReadsTheWholeFile) {
  testing_support::ScratchFolder folder;
  const std::string path = folder.Write("record.bin", {9, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0});
  CObject record;
  Status status = record.Load(path.c_str());
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(record.CID[0], 9u);
  EXPECT_EQ(record.CID[1], 8u);
  EXPECT_EQ(record.NumDP, 7);
  EXPECT_EQ(record.Off1, 0);
  EXPECT_EQ(record.Off2, 12);
}

TEST(CObjectTest, LoadErrorsNameTheFile) {
  testing_support::ScratchFolder folder;
  const std::string missing = folder.Path("missing.frm16");
  CObject record;
  Status status = record.Load(missing.c_str());
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find(missing), std::string::npos) << status.message();

  const std::string shortFile = folder.Write("short.bin", {1, 2, 3});
  status = record.Load(shortFile.c_str());
  // Load puts the path and a colon before the same message that Read gives for a short header.
  EXPECT_EQ(status.message(), shortFile + ": damaged record: file ends inside the header");
}

}  // namespace
}  // namespace mwp
