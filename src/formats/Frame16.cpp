// The byte layout of a Frame16 record, all numbers little-endian:
//
//   offset  size  field
//        0     2  Signature
//        2     2  X
//        4     2  Y
//        6     2  W
//        8     2  H
//       10     2  Immediate
//       12     2  Type
//       14     2  Unknown
//       16  4 x 5  size of layers 0..4 (0: the slot is empty and stores nothing)
//       36         for each present layer in slot order: data block, then H row
//                  offsets of 4 bytes each
//
// Data block of a run-coded layer: a 4-byte block size that counts itself and
// equals the layer's size, then the run-coded rows. Raw layer (Type 64): W x H
// pixel values of 2 bytes each and nothing else.
//
// The game reads whatever these numbers say. This reader checks them first, so
// that a damaged file gives an error instead of reads or writes outside a buffer.
// Rules for row offsets: a run-coded row must start within [4, size] (a start at
// `size` is an empty row, which a W of 0 needs); a raw row must start at a pixel
// index from which W pixels still lie inside the layer.

#include "formats/Frame16.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "formats/ByteOrder.h"
#include "formats/RunCoding.h"

namespace mwp {

namespace {

constexpr size_t kSignatureOffset = 0;
constexpr size_t kXOffset = 2;
constexpr size_t kYOffset = 4;
constexpr size_t kYBytes = 2;
constexpr size_t kWOffset = 6;
constexpr size_t kHOffset = 8;
constexpr size_t kImmediateOffset = 10;
constexpr size_t kTypeOffset = 12;
constexpr size_t kUnknownOffset = 14;
constexpr size_t kLayerSizesOffset = 16;
constexpr size_t kLayerSizeBytes = 4;
constexpr size_t kRowOffsetBytes = 4;
constexpr size_t kPixelBytes = 2;

constexpr uint16_t kDefaultSignature = 0x1032;
constexpr uint16_t kDefaultW = 55;
constexpr uint16_t kDefaultH = 66;

std::string Damaged(const std::string& what) { return "damaged image: " + what; }

std::string LayerText(int index) { return "layer " + std::to_string(index); }

uint64_t RawLayerBytes(uint16_t w, uint16_t h) { return uint64_t{w} * h * kPixelBytes; }

// The slot number of a layer of `image`, for messages.
int IndexOf(const Frame16& image, const Frame16Layer& layer) {
  return static_cast<int>(&layer - image.layers);
}

// x0 + x without signed overflow for any x0; the result wraps like the game's arithmetic.
int32_t Shifted(int32_t origin, int64_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(origin) + static_cast<uint32_t>(step));
}

}  // namespace

Frame16::Frame16()
    : Signature(kDefaultSignature),
      X(0),
      Y(0),
      W(kDefaultW),
      H(kDefaultH),
      Immediate(0),
      Type(kTypeRaw),
      Unknown(0) {}

Status Frame16::ReadHeader(ByteSource& source) {
  uint8_t bytes[kHeaderBytes];
  if (!source.Read(bytes, sizeof bytes)) {
    return Status::Error(StatusKind::kDamaged, Damaged("file ends inside the header"));
  }
  Signature = LoadLE16(bytes + kSignatureOffset);
  X = static_cast<int16_t>(LoadLE16(bytes + kXOffset));
  Y = static_cast<int16_t>(LoadLE16(bytes + kYOffset));
  W = LoadLE16(bytes + kWOffset);
  H = LoadLE16(bytes + kHOffset);
  Immediate = static_cast<int16_t>(LoadLE16(bytes + kImmediateOffset));
  Type = static_cast<int16_t>(LoadLE16(bytes + kTypeOffset));
  Unknown = static_cast<int16_t>(LoadLE16(bytes + kUnknownOffset));
  for (int i = 0; i < kLayerCount; ++i) {
    layers[i].size = LoadLE32(bytes + kLayerSizesOffset + kLayerSizeBytes * i);
  }
  return Status::Ok();
}

Status Frame16::ReadBody(ByteSource& source) {
  for (int i = 0; i < kLayerCount; ++i) {
    Frame16Layer& layer = layers[i];
    layer.data.clear();
    layer.rowOffsets.clear();
    if (layer.size == 0) continue;
    Status status = ReadLayerData(source, layer);
    if (status.ok()) status = ReadRowOffsets(source, layer);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status Frame16::ReadLayerData(ByteSource& source, Frame16Layer& layer) {
  const int index = IndexOf(*this, layer);
  std::vector<uint8_t> data;
  if (IsRaw()) {
    uint64_t expected = RawLayerBytes(W, H);
    if (layer.size != expected) {
      return Status::Error(
          StatusKind::kDamaged,
          Damaged("raw " + LayerText(index) + " size " + std::to_string(layer.size) + " is not " +
                  std::to_string(W) + " x " + std::to_string(H) +
                  " x 2 = " + std::to_string(expected)));
    }
    if (!source.Append(layer.size, data)) {
      return Status::Error(StatusKind::kDamaged, Damaged("file ends inside " + LayerText(index)));
    }
  } else {
    uint8_t sizeBytes[kBlockSizeSlotBytes];
    if (!source.Read(sizeBytes, sizeof sizeBytes)) {
      return Status::Error(StatusKind::kDamaged, Damaged("file ends inside " + LayerText(index)));
    }
    uint32_t blockSize = LoadLE32(sizeBytes);
    if (blockSize < kBlockSizeSlotBytes) {
      return Status::Error(
          StatusKind::kDamaged,
          Damaged(LayerText(index) + " block size " + std::to_string(blockSize) + " is below 4"));
    }
    if (blockSize != layer.size) {
      return Status::Error(
          StatusKind::kDamaged,
          Damaged(LayerText(index) + " block size " + std::to_string(blockSize) +
                  " differs from its size " + std::to_string(layer.size) + " in the header"));
    }
    // The buffer is the whole block, so the slot holds the block size as in the file.
    data.assign(sizeBytes, sizeBytes + kBlockSizeSlotBytes);
    if (!source.Append(blockSize - kBlockSizeSlotBytes, data)) {
      return Status::Error(StatusKind::kDamaged, Damaged("file ends inside " + LayerText(index)));
    }
  }
  layer.data = std::move(data);
  return Status::Ok();
}

Status Frame16::ReadRowOffsets(ByteSource& source, Frame16Layer& layer) {
  const int index = IndexOf(*this, layer);
  std::vector<uint8_t> bytes;
  if (!source.Append(size_t{H} * kRowOffsetBytes, bytes)) {
    return Status::Error(StatusKind::kDamaged,
                         Damaged("file ends inside the row offsets of " + LayerText(index)));
  }
  std::vector<int32_t> offsets(H);
  for (size_t r = 0; r < offsets.size(); ++r) {
    offsets[r] = static_cast<int32_t>(LoadLE32(bytes.data() + r * kRowOffsetBytes));
  }
  // Lowest and highest start that keep a row's reads inside the layer.
  int64_t lowest = IsRaw() ? 0 : static_cast<int64_t>(kBlockSizeSlotBytes);
  int64_t highest = IsRaw() ? int64_t{W} * (H - 1) : static_cast<int64_t>(layer.size);
  for (size_t r = 0; r < offsets.size(); ++r) {
    if (offsets[r] < lowest || offsets[r] > highest) {
      std::string where = IsRaw()
                              ? "pixel " + std::to_string(offsets[r]) + ", outside its " +
                                    std::to_string(W) + " x " + std::to_string(H) + " pixels"
                              : "offset " + std::to_string(offsets[r]) + ", outside its block of " +
                                    std::to_string(layer.size) + " bytes";
      return Status::Error(
          StatusKind::kDamaged,
          Damaged(LayerText(index) + " row " + std::to_string(r) + " starts at " + where));
    }
  }
  layer.rowOffsets = std::move(offsets);
  return Status::Ok();
}

Status Frame16::WriteHeader(ByteSink& sink) {
  uint8_t bytes[kHeaderBytes];
  StoreLE16(bytes + kSignatureOffset, Signature);
  StoreLE16(bytes + kXOffset, static_cast<uint16_t>(X));
  StoreLE16(bytes + kYOffset, static_cast<uint16_t>(Y));
  StoreLE16(bytes + kWOffset, W);
  StoreLE16(bytes + kHOffset, H);
  StoreLE16(bytes + kImmediateOffset, static_cast<uint16_t>(Immediate));
  StoreLE16(bytes + kTypeOffset, static_cast<uint16_t>(Type));
  StoreLE16(bytes + kUnknownOffset, static_cast<uint16_t>(Unknown));
  for (int i = 0; i < kLayerCount; ++i) {
    StoreLE32(bytes + kLayerSizesOffset + kLayerSizeBytes * i, layers[i].size);
  }
  return sink.Write(bytes, sizeof bytes);
}

Status Frame16::WriteLayers(ByteSink& sink) {
  for (int i = 0; i < kLayerCount; ++i) {
    if (layers[i].size == 0) continue;
    Status status = WriteLayerData(sink, layers[i]);
    if (status.ok()) status = WriteRowOffsets(sink, layers[i]);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

size_t Frame16::FileBytes() const {
  size_t bytes = kHeaderBytes;
  for (const Frame16Layer& layer : layers) {
    if (layer.size != 0) bytes += layer.size + kRowOffsetBytes * H;
  }
  return bytes;
}

Status Frame16::WriteLayerData(ByteSink& sink, const Frame16Layer& layer) {
  const int index = IndexOf(*this, layer);
  if (layer.data.size() < layer.size) {
    return Status::Error("can't write " + LayerText(index) + ": it holds " +
                         std::to_string(layer.data.size()) + " bytes, fewer than its size " +
                         std::to_string(layer.size));
  }
  if (IsRaw()) return sink.Write(layer.data.data(), layer.size);
  if (layer.size < kBlockSizeSlotBytes) {
    return Status::Error("can't write " + LayerText(index) + ": its size " +
                         std::to_string(layer.size) + " is below 4");
  }
  // The slot's bytes in the buffer are never trusted: a rebuilt block carries zeros there.
  uint8_t sizeBytes[kBlockSizeSlotBytes];
  StoreLE32(sizeBytes, layer.size);
  Status status = sink.Write(sizeBytes, sizeof sizeBytes);
  if (!status.ok()) return status;
  return sink.Write(layer.data.data() + kBlockSizeSlotBytes, layer.size - kBlockSizeSlotBytes);
}

Status Frame16::WriteRowOffsets(ByteSink& sink, const Frame16Layer& layer) {
  const int index = IndexOf(*this, layer);
  if (layer.rowOffsets.size() < H) {
    return Status::Error("can't write " + LayerText(index) + ": it has " +
                         std::to_string(layer.rowOffsets.size()) + " row offsets for " +
                         std::to_string(H) + " rows");
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{H} * kRowOffsetBytes);
  for (size_t r = 0; r < H; ++r) AppendLE32(bytes, static_cast<uint32_t>(layer.rowOffsets[r]));
  return sink.Write(bytes.data(), bytes.size());
}

void Frame16::PrintHeader() {
  std::printf("Signature: %04x\n", static_cast<unsigned>(Signature));
  std::printf("X, Y: %d, %d\n", static_cast<int>(X), static_cast<int>(Y));
  std::printf("WxH: %dx%d\n", static_cast<int>(W), static_cast<int>(H));
  std::printf("Type: %d\n", static_cast<int>(Type));
  std::printf("Immediate: %d\n", static_cast<int>(Immediate));
  std::printf("Unknown: %d\n", static_cast<int>(Unknown));
}

void Frame16::PrintBody() {
  for (int i = 0; i < kLayerCount; ++i) {
    if (layers[i].size != 0) std::printf("Layer %d: %d\n", i, static_cast<int>(layers[i].size));
  }
  for (int i = 0; i < kLayerCount; ++i) {
    const Frame16Layer& layer = layers[i];
    if (layer.size == 0) continue;
    std::printf("Layer %d: %d\n", i, static_cast<int>(layer.size));
    // A buffer shorter than the slot (a tiny raw layer) shows zeros for the missing bytes.
    uint8_t slot[kBlockSizeSlotBytes] = {};
    for (size_t k = 0; k < kBlockSizeSlotBytes && k < layer.data.size(); ++k) {
      slot[k] = layer.data[k];
    }
    std::printf("%d\n", static_cast<int>(static_cast<int32_t>(LoadLE32(slot))));
    // Offsets are shown as byte offsets whatever the layer's form; bytes that
    // lie outside the buffer are left out rather than read.
    size_t rows = std::min<size_t>(H, layer.rowOffsets.size());
    for (size_t r = 0; r < rows; ++r) {
      int64_t start = layer.rowOffsets[r];
      int64_t end = r + 1 < H && r + 1 < rows ? int64_t{layer.rowOffsets[r + 1]}
                                              : static_cast<int64_t>(layer.size);
      int64_t count = end - start;
      std::printf("%08x [%3d]:   ", static_cast<unsigned>(layer.rowOffsets[r]),
                  static_cast<int>(count));
      for (int64_t k = start; k < end; ++k) {
        if (k < 0 || static_cast<uint64_t>(k) >= layer.data.size()) break;
        std::printf("%02x ", static_cast<unsigned>(layer.data[static_cast<size_t>(k)]));
      }
      std::printf("\n");
    }
    std::printf("\n");
  }
}

void Frame16::ForEachPixel(uint32_t layerIndex, int32_t x0, int32_t y0, PixelCallback callback,
                           uint32_t userValue) {
  if (layerIndex >= static_cast<uint32_t>(kLayerCount)) return;
  const Frame16Layer& layer = layers[layerIndex];
  if (layer.size == 0) return;
  // Rows are read only inside the buffer and inside the block the header claims.
  const size_t blockEnd = std::min<size_t>(layer.size, layer.data.size());
  const size_t rows = std::min<size_t>(H, layer.rowOffsets.size());
  for (size_t r = 0; r < rows; ++r) {
    const int32_t y = Shifted(y0, static_cast<int64_t>(r));
    const int32_t rowStart = layer.rowOffsets[r];
    int64_t x = 0;
    if (IsRaw()) {
      // Here the offset counts pixels, and every row is exactly W of them.
      for (; x < W; ++x) {
        const int64_t pixel = int64_t{rowStart} + x;
        if (pixel < 0 || static_cast<uint64_t>(pixel + 1) * kPixelBytes > blockEnd) break;
        const size_t byte = static_cast<size_t>(pixel) * kPixelBytes;
        callback(Shifted(x0, x), y, LoadLE16(layer.data.data() + byte), userValue);
      }
      continue;
    }
    if (rowStart < 0) continue;
    size_t pos = static_cast<size_t>(rowStart);
    // The width is tested before each control byte only: a run that reaches
    // past W is reported in full.
    while (x < W) {
      Run run;
      if (!DecodeRun(layer.data.data(), blockEnd, pos, run)) break;
      if (run.runClass == kRunFill || run.runClass == kRunLiteral) {
        for (int k = 0; k < run.count; ++k) {
          callback(Shifted(x0, x + k), y, RunColour(layer.data.data(), pos, run, k), userValue);
        }
      }
      x += run.pixels;
      pos += run.totalBytes();
    }
  }
}

Status ReadFrame16FromBytes(const uint8_t* bytes, size_t size, Frame16& image) {
  MemoryByteSource source(bytes, size);
  return image.Read(source);
}

bool SetFrame16Y(std::vector<uint8_t>& record, int16_t y) {
  if (record.size() < kYOffset + kYBytes) return false;
  StoreLE16(record.data() + kYOffset, static_cast<uint16_t>(y));
  return true;
}

}  // namespace mwp
