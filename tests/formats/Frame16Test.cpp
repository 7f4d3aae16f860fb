/*
 * Checks how a Frame16 record travels between file bytes and memory, how it is dumped to stdout,
 * and which damaged input is refused. A file is a 36-byte header, then for each slot with a
 * nonzero size a block and a table of H 32-bit row offsets. Run-coded offsets count bytes from the
 * block's start, whose first four bytes hold the block size; raw offsets count pixels. Most tests
 * build such bytes, read them with ReadFrame16FromBytes, and compare fields, messages or the bytes
 * that come back from WrittenBytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "formats/Frame16.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_images::Bytes;
using testing_images::ExampleBlock;
using testing_images::ExampleFile;
using testing_images::HeaderBytes;
using testing_images::HeaderFields;
using testing_images::Put32;
using testing_images::PutBytes;
using testing_images::SetRunCodedLayer;
using testing_images::WrittenBytes;

// GoogleTest allows one stdout capture at a time, so each CaptureStdout must be paired with a
// GetCapturedStdout before the next begins.
std::string PrintOf(Frame16& image) {
  testing::internal::CaptureStdout();
  image.Print();
  return testing::internal::GetCapturedStdout();
}

// A raw 3 x 2 image: pixel values 0x0100 + i in reading order, offsets 0 and 3.
Bytes RawFile(int slot) {
  // The layer size 12 is 3 x 2 pixels of two bytes each. Row 1 starts at offset 3 because raw
  // offsets count pixels; in bytes it would be 6.
  HeaderFields fields;
  fields.w = 3;
  fields.h = 2;
  fields.type = Frame16::kTypeRaw;
  fields.sizes[slot] = 12;
  Bytes out = HeaderBytes(fields);
  for (uint8_t i = 0; i < 6; ++i) PutBytes(out, {i, 0x01});
  Put32(out, 0);
  Put32(out, 3);
  return out;
}

// The first 16 bytes are eight little-endian 16-bit fields, so 0x37 and 0x42 are the default 55 x
// 66 and 0x40 is type 64. The resize adds the five zero layer sizes. With no layers, the body adds
// just the empty line that ends the dump.
TEST(Frame16Test, FreshRecordIsAThirtySixByteFileAndDump) {
  Frame16 image;
  Bytes expected = {0x32, 0x10, 0, 0, 0, 0, 0x37, 0, 0x42, 0, 0, 0, 0x40, 0, 0, 0};
  expected.resize(Frame16::kHeaderBytes, 0);
  EXPECT_EQ(WrittenBytes(image), expected);
  EXPECT_EQ(PrintOf(image),
            "Signature: 1032\n"
            "X, Y: 0, 0\n"
            "WxH: 55x66\n"
            "Type: 64\n"
            "Immediate: 0\n"
            "Unknown: 0\n"
            "\n");
}

// The three extra bytes must be left alone: with all layer sizes zero, reading ends at Off2 = 36,
// right behind the header, although W and H are not zero.
TEST(Frame16Test, RecordWithoutLayersReadsNothingAfterItsHeader) {
  HeaderFields fields;
  fields.w = 7;
  fields.h = 9;
  Bytes bytes = HeaderBytes(fields);
  PutBytes(bytes, {0xAA, 0xBB, 0xCC});
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(bytes, image).ok());
  EXPECT_EQ(image.Off1, 0);
  EXPECT_EQ(image.Off2, 36);
}

// Each field gets its own value, so two swapped fields would show. A width of 40000 printed as a
// signed 16-bit number would come out as -25536.
TEST(Frame16Test, HeaderDumpPrintsTypeBeforeImmediateAndSizesUnsigned) {
  Frame16 image;
  image.Signature = 0xBEEF;
  image.X = -5;
  image.Y = 7;
  image.W = 40000;
  image.H = 2;
  image.Immediate = -2;
  image.Type = 3;
  image.Unknown = 9;
  testing::internal::CaptureStdout();
  image.PrintHeader();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Signature: beef\nX, Y: -5, 7\nWxH: 40000x2\nType: 3\nImmediate: -2\nUnknown: 9\n");
}

// The lone 13 is the block size from the first four bytes of the block. Each row line gives
// offset, length and bytes; a row's length runs to the next row's offset or to the block end, here
// 7 - 4 = 3 and 13 - 7 = 6.
TEST(Frame16Test, BodyDumpListsLayersThenTheirRows) {
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(ExampleFile(), image).ok());
  testing::internal::CaptureStdout();
  image.PrintBody();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Layer 0: 13\n"
            "Layer 0: 13\n"
            "13\n"
            "00000004 [  3]:   03 00 7c \n"
            "00000007 [  6]:   81 42 1f 00 e0 03 \n"
            "\n");
}

// The buffer holds two bytes, fewer than the four that the leading number takes from a larger
// block. The dump must print 0x1234 = 4660 from those two alone.
TEST(Frame16Test, BodyDumpOfATinyRawLayerStaysInsideItsBuffer) {
  HeaderFields fields;
  fields.w = 1;
  fields.h = 1;
  fields.type = Frame16::kTypeRaw;
  fields.sizes[2] = 2;
  Bytes bytes = HeaderBytes(fields);
  PutBytes(bytes, {0x34, 0x12, 0, 0, 0, 0});
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(bytes, image).ok());
  testing::internal::CaptureStdout();
  image.PrintBody();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Layer 2: 2\nLayer 2: 2\n4660\n00000000 [  2]:   34 12 \n\n");
}

TEST(Frame16Test, PresentLayersTakeTheirBlockAndRowTableOnDisk) {
  struct Case {
    const char* name;
    int16_t type;
    uint16_t w, h;
    std::vector<int> slots;
    size_t expectedBytes;
  };
  // Run-coded: block size s plus 4 x H; raw: W x H x 2 plus 4 x H.
  const std::vector<Case> cases = {
      {"run-coded, one layer", 0, 6, 2, {0}, 36 + 16 + 8},
      {"run-coded, two layers", 5, 6, 2, {1, 4}, 36 + 2 * (16 + 8)},
      {"raw, one layer", Frame16::kTypeRaw, 6, 2, {3}, 36 + 24 + 8},
      {"raw, two layers", Frame16::kTypeRaw, 6, 2, {0, 2}, 36 + 2 * (24 + 8)},
  };
  for (const Case& c : cases) {
    Frame16 image;
    image.Type = c.type;
    image.W = c.w;
    image.H = c.h;
    for (int slot : c.slots) {
      Frame16Layer& layer = image.layers[slot];
      if (c.type == Frame16::kTypeRaw) {
        layer.data.assign(size_t{c.w} * c.h * 2, 0x11);
        // Raw row 1 starts W pixels in, so 6 here, not the 12 bytes those pixels take.
        layer.rowOffsets = {0, c.w};
      } else {
        // Two rows of a fill of six: 06 v v, each row 3 bytes, then padding runs.
        layer.data = {0, 0, 0, 0, 0x06, 1, 2, 0x06, 3, 4, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
        // Row 0 starts behind the four-byte size slot, and row 1 three bytes later, after the
        // fill's control byte and colour.
        layer.rowOffsets = {4, 7};
      }
      layer.size = static_cast<uint32_t>(layer.data.size());
    }
    // FileBytes must predict exactly what the writer puts out, so both are held against the same
    // hand-computed total.
    EXPECT_EQ(WrittenBytes(image).size(), c.expectedBytes) << c.name;
    EXPECT_EQ(image.FileBytes(), c.expectedBytes) << c.name;
  }
}

// Reads each file and writes it again, expecting identical bytes. The varied header uses type 68
// with layers of 13 bytes, which a raw 3 x 2 layer could not have (it needs 12), so that type must
// be read as run-coded.
TEST(Frame16Test, ReadingAndWritingBackReproducesTheFile) {
  HeaderFields varied;
  varied.signature = 0xABCD;
  varied.x = -3;
  varied.y = 300;
  varied.w = 3;
  varied.h = 2;
  varied.immediate = -7;
  varied.type = 68;
  varied.unknown = 12345;
  varied.sizes = {0, 13, 0, 0, 13};
  Bytes twoLayers = HeaderBytes(varied);
  // Both copies use row offsets 4 and 7, since offsets are relative to the layer's own block and
  // not to the file.
  for (int copy = 0; copy < 2; ++copy) {
    Bytes block = ExampleBlock();
    twoLayers.insert(twoLayers.end(), block.begin(), block.end());
    Put32(twoLayers, 4);
    Put32(twoLayers, 7);
  }

  // With H 0 no row table follows, so the file ends with the 7-byte block: its size slot and three
  // runs that no row refers to.
  HeaderFields noRows;
  noRows.w = 9;
  noRows.h = 0;
  noRows.sizes[2] = 7;
  Bytes heightZero = HeaderBytes(noRows);
  PutBytes(heightZero, {7, 0, 0, 0, 0x81, 0x81, 0x81});

  // Width 0: every row starts, and ends, at the end of a block holding no runs.
  HeaderFields noColumns;
  // A block of 4 bytes is the smallest allowed, just its size slot. Both row offsets equal the
  // block size, which is still in range.
  noColumns.w = 0;
  noColumns.h = 2;
  noColumns.sizes[0] = 4;
  Bytes widthZero = HeaderBytes(noColumns);
  PutBytes(widthZero, {4, 0, 0, 0});
  Put32(widthZero, 4);
  Put32(widthZero, 4);

  struct Case {
    const char* name;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"one run-coded layer", ExampleFile()},
      {"two run-coded layers and every header field", twoLayers},
      {"run-coded layer with no rows", heightZero},
      {"run-coded layer of width 0", widthZero},
      {"raw layer in slot 0", RawFile(0)},
      {"raw layer in slot 4", RawFile(4)},
  };
  for (const Case& c : cases) {
    Frame16 image;
    Status status = ReadFrame16FromBytes(c.file, image);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message();
    // Off2 is the position where reading stopped, so this fails if the reader leaves trailing
    // bytes unread.
    EXPECT_EQ(image.Off2, static_cast<int32_t>(c.file.size())) << c.name;
    EXPECT_EQ(WrittenBytes(image), c.file) << c.name;
  }
}

// Only slot 1 has a size in the header, so the other four must stay empty.
TEST(Frame16Test, ReadingSetsFieldsAndBuffers) {
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(RawFile(1), image).ok());
  EXPECT_EQ(image.W, 3);
  EXPECT_EQ(image.H, 2);
  EXPECT_TRUE(image.IsRaw());
  EXPECT_EQ(image.layers[1].size, 12u);
  EXPECT_EQ(image.layers[1].data.size(), 12u);
  EXPECT_EQ(image.layers[1].rowOffsets, (std::vector<int32_t>{0, 3}));
  for (int slot : {0, 2, 3, 4}) EXPECT_TRUE(image.layers[slot].data.empty()) << slot;
}

// Replaces the 4 bytes at `offset` of `bytes` with `value`.
Bytes With32At(Bytes bytes, size_t offset, uint32_t value) {
  // The array is taken by value, so the caller's bytes stay as they are. Four bytes must exist
  // from the offset on, because the copy overwrites and does not grow the array.
  Bytes word;
  Put32(word, value);
  std::copy(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// The length must not exceed the input's, or resize would append zeros instead of cutting.
Bytes Truncated(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

// ExampleFile layout: header 0..35 (size of layer 0 at 16), block 36..48
// (block size at 36), row offsets at 49 and 53.
TEST(Frame16Test, DamagedFilesAreRefusedWithTheReason) {
  HeaderFields rawFields;
  rawFields.w = 3;
  rawFields.h = 2;
  rawFields.type = Frame16::kTypeRaw;

  // The product 65535 x 65535 x 2 = 8589672450 does not fit in 32 bits, so the message shows
  // whether it was computed in a wider type. The file is a bare header, so the size must be
  // checked before pixels are read.
  HeaderFields hugeRaw = rawFields;
  hugeRaw.w = 65535;
  hugeRaw.h = 65535;
  hugeRaw.sizes[0] = 0xFFFFFFFF;

  // Header and block agree on size 2, so the two sizes do not differ and the minimum of 4 is what
  // refuses the file.
  HeaderFields layerFour;
  layerFour.w = 3;
  layerFour.h = 1;
  layerFour.sizes[4] = 2;
  Bytes blockBelowFour = HeaderBytes(layerFour);
  PutBytes(blockBelowFour, {2, 0, 0, 0, 0, 0, 0, 0});

  // Both sizes agree on 0x7FFFFFFF, but only six bytes follow the header. The claimed size must
  // lead to an end-of-file error.
  HeaderFields hugeBlock;
  hugeBlock.w = 3;
  hugeBlock.h = 1;
  hugeBlock.sizes[0] = 0x7FFFFFFF;
  Bytes hugeBlockFile = HeaderBytes(hugeBlock);
  Put32(hugeBlockFile, 0x7FFFFFFF);
  PutBytes(hugeBlockFile, {0x83, 0x83});

  // Layer 0 complete, layer 3 cut short.
  HeaderFields twoLayers;
  twoLayers.w = 3;
  twoLayers.h = 2;
  twoLayers.sizes[0] = 13;
  twoLayers.sizes[3] = 13;
  Bytes secondLayerCut = HeaderBytes(twoLayers);
  Bytes example = ExampleFile();
  secondLayerCut.insert(secondLayerCut.end(), example.begin() + 36, example.end());
  // Bytes 36 to 43 give layer 3 its size slot and four more bytes of the 13 it needs.
  secondLayerCut.insert(secondLayerCut.end(), example.begin() + 36, example.begin() + 44);

  Bytes rawTooShort = HeaderBytes([&] {
    HeaderFields fields = rawFields;
    fields.sizes[0] = 10;
    return fields;
  }());
  // Row 1's entry is at 36 + 12 + 4 = 52. Starting at pixel 4 it would end at 4 + 3 = 7, past the
  // six pixels; 3 is the last start that fits.
  Bytes rawOffsetTooFar = With32At(RawFile(0), 36 + 12 + 4, 4);

  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  // The messages also fix the order of the checks: a block size of 200 in a short file is reported
  // as differing from the header, not as a file that ends too early. Length 55 cuts the second row
  // offset in half, as it takes bytes 53 to 56.
  const std::vector<Case> cases = {
      {"empty file", {}, "damaged image: file ends inside the header"},
      {"file shorter than its header", Truncated(ExampleFile(), 20),
       "damaged image: file ends inside the header"},
      {"file ends inside the block size", Truncated(ExampleFile(), 38),
       "damaged image: file ends inside layer 0"},
      {"file ends inside the block", Truncated(ExampleFile(), 45),
       "damaged image: file ends inside layer 0"},
      {"file ends inside the row offsets", Truncated(ExampleFile(), 55),
       "damaged image: file ends inside the row offsets of layer 0"},
      {"second layer cut short", secondLayerCut, "damaged image: file ends inside layer 3"},
      {"block size below 4", blockBelowFour, "damaged image: layer 4 block size 2 is below 4"},
      {"header size larger than the block", With32At(ExampleFile(), 16, 14),
       "damaged image: layer 0 block size 13 differs from its size 14 in the header"},
      {"block larger than the header size", With32At(ExampleFile(), 36, 200),
       "damaged image: layer 0 block size 200 differs from its size 13 in the header"},
      {"huge block in a short file", hugeBlockFile, "damaged image: file ends inside layer 0"},
      {"raw size not W x H x 2", rawTooShort,
       "damaged image: raw layer 0 size 10 is not 3 x 2 x 2 = 12"},
      {"raw size beyond 32 bits", HeaderBytes(hugeRaw),
       "damaged image: raw layer 0 size 4294967295 is not 65535 x 65535 x 2 = 8589672450"},
      {"row offset inside the block-size slot", With32At(ExampleFile(), 49, 3),
       "damaged image: layer 0 row 0 starts at offset 3, outside its block of 13 bytes"},
      {"row offset past the block", With32At(ExampleFile(), 53, 14),
       "damaged image: layer 0 row 1 starts at offset 14, outside its block of 13 bytes"},
      {"negative row offset", With32At(ExampleFile(), 53, 0xFFFFFFFF),
       "damaged image: layer 0 row 1 starts at offset -1, outside its block of 13 bytes"},
      {"raw row that would end past the pixels", rawOffsetTooFar,
       "damaged image: layer 0 row 1 starts at pixel 4, outside its 3 x 2 pixels"},
      {"negative raw row offset", With32At(RawFile(0), 36 + 12, 0xFFFFFFFE),
       "damaged image: layer 0 row 0 starts at pixel -2, outside its 3 x 2 pixels"},
  };
  for (const Case& c : cases) {
    Frame16 image;
    Status status = ReadFrame16FromBytes(c.file, image);
    EXPECT_FALSE(status.ok()) << c.name;
    EXPECT_EQ(status.message(), c.message) << c.name;
  }
}

// The upper limit is inclusive: 13 equals the block size and passes, while 14 is refused in the
// damaged-file cases above. A layer of width 0 relies on this.
TEST(Frame16Test, RowStartingAtTheEndOfItsBlockIsAccepted) {
  Bytes file = With32At(ExampleFile(), 53, 13);
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(file, image).ok());
  EXPECT_EQ(image.layers[0].rowOffsets[1], 13);
}

TEST(Frame16Test, LoadPrefixesErrorsWithThePath) {
  testing_support::ScratchFolder folder;
  const std::string path = folder.Write("damaged.frm16", {0x32, 0x10});
  Frame16 image;
  EXPECT_EQ(image.Load(path.c_str()).message(),
            path + ": damaged image: file ends inside the header");
}

// The two bytes sit at offsets 4 and 5, low byte first: -300 is 0xFED4, stored as D4 FE. Five
// bytes are one too few, and a refused record must be left unchanged.
TEST(Frame16Test, SettingYChangesOnlyItsTwoBytes) {
  const Bytes original = ExampleFile();
  Bytes record = original;

  ASSERT_TRUE(SetFrame16Y(record, -300));

  Bytes expected = original;
  expected[4] = 0xD4;
  expected[5] = 0xFE;
  EXPECT_EQ(record, expected);
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(record, image).ok());
  EXPECT_EQ(image.Y, -300);
  Bytes tooShort(5, 0);
  EXPECT_FALSE(SetFrame16Y(tooShort, -300));
  EXPECT_EQ(tooShort, Bytes(5, 0));
}

// Each case breaks one condition and keeps the others. In the case of size 3, for instance, the
// buffer also holds 3 bytes, so the minimum of 4 is what fails.
TEST(Frame16Test, InconsistentLayersInMemoryAreNotWritten) {
  struct Case {
    const char* name;
    int16_t type;
    uint32_t size;
    size_t dataBytes;
    size_t rowOffsets;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"raw buffer short of its size", Frame16::kTypeRaw, 12, 10, 2,
       "can't write layer 0: it holds 10 bytes, fewer than its size 12"},
      {"run-coded buffer short of its size", 0, 13, 12, 2,
       "can't write layer 0: it holds 12 bytes, fewer than its size 13"},
      {"run-coded size below 4", 0, 3, 3, 2, "can't write layer 0: its size 3 is below 4"},
      {"fewer row offsets than rows", 0, 13, 13, 1,
       "can't write layer 0: it has 1 row offsets for 2 rows"},
  };
  for (const Case& c : cases) {
    Frame16 image;
    image.Type = c.type;
    image.W = 3;
    image.H = 2;
    image.layers[0].size = c.size;
    image.layers[0].data.assign(c.dataBytes, 0);
    image.layers[0].rowOffsets.assign(c.rowOffsets, 4);
    Bytes written;
    VectorByteSink sink(written);
    Status status = image.WriteLayers(sink);
    EXPECT_EQ(status.message(), c.message) << c.name;
  }
}

// The fixture leaves the block's first four bytes zero, and the writer must put 4 + 3 + 6 = 13
// there. The assertion makes sure the slot really starts out as zero, so that the match with
// ExampleFile proves something.
TEST(Frame16Test, ARebuiltBlockGetsItsSizeWrittenOverItsZeroSlot) {
  Frame16 image;
  SetRunCodedLayer(image, 0, 3, {{0x03, 0x00, 0x7C}, {0x81, 0x42, 0x1F, 0x00, 0xE0, 0x03}});
  ASSERT_EQ(image.layers[0].data[0], 0);
  EXPECT_EQ(WrittenBytes(image), ExampleFile());
}

}  // namespace
}  // namespace mwp
