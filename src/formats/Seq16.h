#pragma once

// The layout of a .seq16 file, all numbers little-endian:
//
//   offset  size  field
//        0    95  sequence header; of it, as signed 32-bit values:
//       29     4    the picture's left edge on the screen
//       33     4    the picture's top edge on the screen
//       86     4    the screen width
//       90     4    the screen height
//       95         one Frame16 record; the game's backgrounds hold a run-coded
//                  image of Type Frame16::kTypeGameRunCoded
//
// The rest of the header is kept byte for byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ByteStream.h"
#include "formats/Frame16.h"
#include "platform/Status.h"

namespace mwp {

class Seq16Header {
 public:
  static constexpr size_t kBytes = 95;
  static constexpr size_t kPictureLeftOffset = 29;
  static constexpr size_t kPictureTopOffset = 33;
  static constexpr size_t kScreenWidthOffset = 86;
  static constexpr size_t kScreenHeightOffset = 90;

  int32_t PictureLeft() const { return Field(kPictureLeftOffset); }
  int32_t PictureTop() const { return Field(kPictureTopOffset); }
  int32_t ScreenWidth() const { return Field(kScreenWidthOffset); }
  int32_t ScreenHeight() const { return Field(kScreenHeightOffset); }
  void SetPictureLeft(int32_t value) { SetField(kPictureLeftOffset, value); }
  void SetPictureTop(int32_t value) { SetField(kPictureTopOffset, value); }
  void SetScreenWidth(int32_t value) { SetField(kScreenWidthOffset, value); }
  void SetScreenHeight(int32_t value) { SetField(kScreenHeightOffset, value); }

  // Every byte of the header, the fields above included.
  std::array<uint8_t, kBytes>& bytes() { return bytes_; }
  const std::array<uint8_t, kBytes>& bytes() const { return bytes_; }

  Status Read(ByteSource& source);
  Status Write(ByteSink& sink) const;

 private:
  int32_t Field(size_t offset) const;
  void SetField(size_t offset, int32_t value);

  std::array<uint8_t, kBytes> bytes_{};
};

// Reads a whole .seq16 file held in memory: the header, then the record.
Status ReadSeq16FromBytes(const uint8_t* bytes, size_t size, Seq16Header& header, Frame16& image);

}  // namespace mwp
