#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CObject.h"

namespace mwp {

// One of the five layer slots of a Frame16. A slot is present exactly when
// `size` is not 0.
struct Frame16Layer {
  // Run-coded: the block size as stored in the file (it counts its own four
  // bytes). Raw: the number of pixel bytes.
  uint32_t size = 0;
  // Run-coded: the whole data block, bytes 0..3 being the block-size slot.
  // Raw: W x H little-endian 16-bit pixel values.
  std::vector<uint8_t> data;
  // H entries. Run-coded: byte offset of each row in `data`. Raw: pixel index.
  std::vector<int32_t> rowOffsets;
};

// Receives one drawn pixel: x, y, the 16-bit colour widened without sign, and
// the caller's own value passed through.
using PixelCallback = void (*)(int32_t x, int32_t y, uint32_t colour, uint32_t userValue);

// The game's 16-bit image record: the whole of a .frm16 file and the image
// inside a .seq16 file. The record owns every layer buffer; it is not copyable.
class Frame16 : public CObject {
 public:
  static constexpr int kLayerCount = 5;
  static constexpr int16_t kTypeRaw = 64;
  // The type of the game's own run-coded images: its HUD pieces and backgrounds.
  // Any type but kTypeRaw is run-coded.
  static constexpr int16_t kTypeGameRunCoded = 68;
  static constexpr size_t kHeaderBytes = 36;

  Frame16();

  Status ReadHeader(ByteSource& source) override;
  Status ReadBody(ByteSource& source) override;
  Status WriteHeader(ByteSink& sink) override;
  void PrintHeader() override;
  void PrintBody() override;
  // Reports every drawn pixel of a layer, row by row, left to right. A row ends
  // when its runs cover W pixels or at the first run that does not fit in the
  // block, so a damaged layer is never read beyond its buffer.
  virtual void ForEachPixel(uint32_t layer, int32_t x0, int32_t y0, PixelCallback callback,
                            uint32_t userValue);

  // Writes every present layer: data block, then row-offset table.
  Status WriteLayers(ByteSink& sink);
  // How many bytes WriteHeader and WriteLayers write.
  size_t FileBytes() const;

  bool IsRaw() const { return Type == kTypeRaw; }

  uint16_t Signature;
  int16_t X;
  int16_t Y;
  uint16_t W;
  uint16_t H;
  int16_t Immediate;
  int16_t Type;
  int16_t Unknown;
  Frame16Layer layers[kLayerCount];

 private:
  Status ReadLayerData(ByteSource& source, Frame16Layer& layer);
  Status ReadRowOffsets(ByteSource& source, Frame16Layer& layer);
  Status WriteLayerData(ByteSink& sink, const Frame16Layer& layer);
  Status WriteRowOffsets(ByteSink& sink, const Frame16Layer& layer);
};

// Reads one record from `size` bytes held in memory, as Read does from a
// file. Off1 and Off2 count from the start of `bytes`.
Status ReadFrame16FromBytes(const uint8_t* bytes, size_t size, Frame16& image);
inline Status ReadFrame16FromBytes(const std::vector<uint8_t>& bytes, Frame16& image) {
  return ReadFrame16FromBytes(bytes.data(), bytes.size(), image);
}

// Stores `y` in the Y field of the record at the start of `record` (the bytes
// of a file); every other byte stays. False, with nothing changed, when the
// bytes are too short to hold the field.
bool SetFrame16Y(std::vector<uint8_t>& record, int16_t y);

}  // namespace mwp
