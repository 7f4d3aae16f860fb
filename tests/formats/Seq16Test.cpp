/*
 * Checks the sequence header's field access and the reading of a file made of that header and one
 * Frame16 record. The setters are judged by the bytes that Write puts out, the reader by the
 * positions it leaves in the image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ImageFixtures.h"
#include "formats/Seq16.h"

namespace mwp {
namespace {

using testing_images::Bytes;
using testing_images::ExampleFile;

TEST(Seq16Test, FieldsAreSignedLittleEndianAtTheirOffsetsAndTheRestIsKept) {
  Seq16Header header;
  // Giving each byte its own index as value exposes any setter that writes outside its four bytes.
  for (size_t i = 0; i < Seq16Header::kBytes; ++i) header.bytes()[i] = static_cast<uint8_t>(i);
  header.SetPictureLeft(-2);
  header.SetPictureTop(0x01020304);
  header.SetScreenWidth(2560);
  header.SetScreenHeight(1440);

  Bytes expected(Seq16Header::kBytes);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i);
  // The fields are not aligned to four bytes. 0x01020304 has four different bytes, which shows the
  // order, and 2560 is 0x0A00, stored as 00 0A 00 00.
  const std::pair<size_t, Bytes> fields[] = {{29, {0xFE, 0xFF, 0xFF, 0xFF}},
                                             {33, {0x04, 0x03, 0x02, 0x01}},
                                             {86, {0x00, 0x0A, 0x00, 0x00}},
                                             {90, {0xA0, 0x05, 0x00, 0x00}}};
  for (const auto& [offset, bytes] : fields) {
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<ptrdiff_t>(offset));
  }
  Bytes written;
  VectorByteSink sink(written);
  ASSERT_TRUE(header.Write(sink).ok());
  EXPECT_EQ(written, expected);
  EXPECT_EQ(header.PictureLeft(), -2);
  EXPECT_EQ(header.PictureTop(), 0x01020304);
  EXPECT_EQ(header.ScreenWidth(), 2560);
  EXPECT_EQ(header.ScreenHeight(), 1440);
}

TEST(Seq16Test, AFileIsItsHeaderThenOneRecord) {
  Bytes file(Seq16Header::kBytes, 0);
  file[86] = 0x20;
  const Bytes record = ExampleFile();
  file.insert(file.end(), record.begin(), record.end());
  Seq16Header header;
  Frame16 image;
  Status status = ReadSeq16FromBytes(file.data(), file.size(), header, image);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(header.ScreenWidth(), 0x20);
  // Off1 is the record's start in the whole file, right behind the sequence header, and Off2 its
  // end.
  EXPECT_EQ(image.Off1, 95);
  EXPECT_EQ(image.Off2, static_cast<int32_t>(file.size()));

  status = ReadSeq16FromBytes(file.data(), Seq16Header::kBytes - 1, header, image);
  EXPECT_EQ(status.message(), "damaged image: file ends inside the sequence header");
}

}  // namespace
}  // namespace mwp
