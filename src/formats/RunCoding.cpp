#include "formats/RunCoding.h"

#include <algorithm>

#include "formats/ByteOrder.h"

namespace mwp {

namespace {

// Chunk limits beyond the six count bits would spill into the class bits, and a
// limit below 1 would never finish.
int ClampLimit(int limit) { return std::clamp(limit, 1, kMaxRunCount); }

void AppendColour(std::vector<uint8_t>& out, uint16_t colour) { AppendLE16(out, colour); }

}  // namespace

bool DecodeRun(const uint8_t* block, size_t blockSize, size_t pos, Run& run) {
  if (block == nullptr || pos >= blockSize) return false;
  Run decoded;
  decoded.control = block[pos];
  decoded.runClass = static_cast<uint8_t>(decoded.control & kRunClassMask);
  decoded.count = decoded.control & kRunCountMask;
  switch (decoded.runClass) {
    case kRunFill:
      decoded.pixels = decoded.count;
      decoded.dataBytes = kColourBytes;
      break;
    case kRunLiteral:
      decoded.pixels = decoded.count;
      decoded.dataBytes = kColourBytes * static_cast<size_t>(decoded.count);
      break;
    case kRunSkip:
      decoded.pixels = decoded.count;
      break;
    default:  // kRunLongSkip
      decoded.pixels = decoded.count + kLongSkipBias;
      break;
  }
  // pos < blockSize, so neither side can overflow.
  if (decoded.dataBytes > blockSize - pos - 1) return false;
  run = decoded;
  return true;
}

uint16_t RunColour(const uint8_t* block, size_t pos, const Run& run, int index) {
  if (run.runClass == kRunFill) return LoadLE16(block + pos + 1);
  // Only colours the decoded run holds are ever read.
  if (run.runClass != kRunLiteral || index < 0 || index >= run.count) return 0;
  return LoadLE16(block + pos + 1 + kColourBytes * static_cast<size_t>(index));
}

void CopyRun(const uint8_t* block, size_t pos, const Run& run, std::vector<uint8_t>& out) {
  out.insert(out.end(), block + pos, block + pos + run.totalBytes());
}

void WriteLiteral(std::vector<uint8_t>& out, const uint8_t* colours, int k) {
  // A longer literal is written as several, so that the count never reaches the class bits.
  while (k > 0) {
    int chunk = std::min(k, kMaxRunCount);
    out.push_back(static_cast<uint8_t>(kRunLiteral + chunk));
    out.insert(out.end(), colours, colours + kColourBytes * static_cast<size_t>(chunk));
    colours += kColourBytes * static_cast<size_t>(chunk);
    k -= chunk;
  }
}

int WriteFill(std::vector<uint8_t>& out, int k, uint16_t colour, int limit) {
  if (k < 0) return 0;
  limit = ClampLimit(limit);
  int runs = 0;
  while (k > limit) {
    out.push_back(static_cast<uint8_t>(kRunFill + limit));
    AppendColour(out, colour);
    k -= limit;
    ++runs;
  }
  out.push_back(static_cast<uint8_t>(kRunFill + k));
  AppendColour(out, colour);
  return runs + 1;
}

int WriteSkip(std::vector<uint8_t>& out, int k, int limit) {
  if (k < 0) return 0;
  limit = ClampLimit(limit);
  int runs = 0;
  while (k > limit) {
    out.push_back(static_cast<uint8_t>(kRunSkip + limit));
    k -= limit;
    ++runs;
  }
  out.push_back(static_cast<uint8_t>(kRunSkip + k));
  return runs + 1;
}

LayerBuilder::LayerBuilder() : block_(kBlockSizeSlotBytes, 0) {}

std::vector<uint8_t> LayerBuilder::TakeBlock(uint32_t& size) {
  size = static_cast<uint32_t>(block_.size());
  std::vector<uint8_t> block = std::move(block_);
  // Ready for the next layer, slot included.
  block_.assign(kBlockSizeSlotBytes, 0);
  return block;
}

}  // namespace mwp
