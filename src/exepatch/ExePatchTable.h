#pragma once

// The resolution-dependent values of the game's executable: 73 places in its
// memory image and, for each, which value the chosen screen size calls for.

#include <array>
#include <cstdint>

#include "base/Status.h"
#include "exepatch/ExeImage.h"

namespace mwp {

// Which value a row writes, by its numeric code; 13, 14 and 19 to 254 are unused.
enum PatchValueKind : int32_t {
  kWidth = 0,
  kHeight = 1,
  kFloat1_2333 = 2,  // bit pattern 0x3F9DDDDB
  kFloat2 = 3,       // bit pattern 0x40000000
  kWidthMinus1 = 4,
  kHeightMinus1 = 5,
  kWidthMinus400 = 6,
  kHeightMinus164 = 7,
  kHeightMinus198 = 8,
  kTwoNops = 9,             // byte buffer 90 90, count 2
  kMovEaxEdxFiveNops = 10,  // byte buffer 89 D0 90 90 90 90 90, count 7
  kNegativeWidth = 11,
  kNegativeHeight = 12,
  kFullscreen = 15,  // 1 or 0
  kHeightMinus241 = 16,
  kZero = 17,
  kFourHundredMinusWidth = 18,
  kThreeHundred = 255,  // no row uses it
};

// How a row writes its value. Any other code writes nothing.
enum ExePatchWriteMode : int32_t {
  kWriteValue = 0,       // the value slot, four bytes little-endian
  kWriteBitPattern = 1,  // the same; the table uses it for the two float constants
  kWriteBytes = 2,       // as many bytes of the byte buffer as the value slot says
};

struct ExePatchRow {
  uint32_t address;  // in the memory image, see kExeImageBase
  PatchValueKind kind;
  ExePatchWriteMode mode;
};

// Applied in this order; later rows overwrite earlier ones at the same place.
extern const std::array<ExePatchRow, 73> ExePatchTable;

// How many bytes a row of ExePatchTable writes at its place: four, or what its
// byte buffer holds. Only the rows that fill the buffer write it, so the count
// follows from the kind; the table is held to that at compile time.
constexpr uint32_t WrittenLength(const ExePatchRow& row) {
  if (row.mode == kWriteBytes) return row.kind == kTwoNops ? 2 : 7;
  return 4;
}

// Writes every row of ExePatchTable into the executable's bytes. Stops at the
// first failed write; the bytes are then partly patched and the error names
// the file.
Status ApplyExePatchTable(ExeBytes& exe, int32_t width, int32_t height, bool fullscreen);

}  // namespace mwp
