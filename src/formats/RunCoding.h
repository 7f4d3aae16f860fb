#pragma once

// The run coding of Frame16 rows, in one place.
//
// A row is a sequence of runs; a run is one control byte and its data. The top
// two bits of the control byte are the class, the low six bits the count n:
//
//   0x00..0x3F  fill       n pixels        2 bytes: one colour, low byte first
//   0x40..0x7F  literal    n pixels        2n bytes: n colours
//   0x80..0xBF  skip       n pixels        no data
//   0xC0..0xFF  long skip  n + 64 pixels   no data
//
// A row has no end marker: it ends when its runs have covered W pixels. Rows
// are found through the layer's row-offset table.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mwp {

constexpr uint8_t kRunClassMask = 0xC0;
constexpr uint8_t kRunCountMask = 0x3F;
constexpr uint8_t kRunFill = 0x00;
constexpr uint8_t kRunLiteral = 0x40;
constexpr uint8_t kRunSkip = 0x80;
constexpr uint8_t kRunLongSkip = 0xC0;
constexpr int kLongSkipBias = 64;
constexpr int kMaxRunCount = 63;
constexpr size_t kBlockSizeSlotBytes = 4;
// A colour takes two bytes; a fill run is its control byte and one colour.
constexpr size_t kColourBytes = 2;
constexpr size_t kFillRunBytes = 1 + kColourBytes;

// One run as found in a block.
struct Run {
  uint8_t control = 0;
  uint8_t runClass = 0;  // kRunFill, kRunLiteral, kRunSkip or kRunLongSkip
  int count = 0;         // n, the low six bits
  int pixels = 0;        // pixels covered: n, or n + 64 for a long skip
  size_t dataBytes = 0;  // bytes after the control byte
  size_t totalBytes() const { return 1 + dataBytes; }
};

// Decodes the run whose control byte is at `pos`. Returns false when the
// control byte or any of its data lies at or past `blockSize`.
bool DecodeRun(const uint8_t* block, size_t blockSize, size_t pos, Run& run);

// The colour of pixel `index` of the fill or literal run at `pos` (for a fill,
// index is ignored). The run must have been decoded successfully; an index
// outside a literal gives 0.
uint16_t RunColour(const uint8_t* block, size_t pos, const Run& run, int index);

// Appends the run at `pos` unchanged: control byte and data.
void CopyRun(const uint8_t* block, size_t pos, const Run& run, std::vector<uint8_t>& out);

// Appends a literal of k pixels taken from `colours` (2k bytes). More than 63
// pixels become several literals; k <= 0 writes nothing.
void WriteLiteral(std::vector<uint8_t>& out, const uint8_t* colours, int k);

// Appends a fill of k >= 1 pixels of `colour`, split into control bytes of at
// most `limit` pixels (taken within 1..63). Returns the number of runs written;
// a negative k writes nothing.
int WriteFill(std::vector<uint8_t>& out, int k, uint16_t colour, int limit);

// Appends a skip of k >= 1 pixels, split likewise. Returns the number of runs.
int WriteSkip(std::vector<uint8_t>& out, int k, int limit);

// Builds a new run-coded data block: starts with the four-byte block-size
// slot, records where each row begins, and hands the block to a layer.
class LayerBuilder {
 public:
  LayerBuilder();
  LayerBuilder(const LayerBuilder&) = delete;
  LayerBuilder& operator=(const LayerBuilder&) = delete;

  std::vector<uint8_t>& out() { return block_; }
  // The current length of the block: the offset at which the next row begins.
  int32_t Offset() const { return static_cast<int32_t>(block_.size()); }
  // Moves the block out; its length becomes the layer's size.
  std::vector<uint8_t> TakeBlock(uint32_t& size);

 private:
  std::vector<uint8_t> block_;
};

}  // namespace mwp
