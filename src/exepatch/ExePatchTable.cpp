/*
 * Turns a screen size and a fullscreen flag into patched bytes of the game's executable. The rows
 * are walked from first to last: a row's kind picks a value, its mode picks how that value is laid
 * down, and its address, less the image base, gives the position handed to ExeBytes. Row order
 * matters, because some places are written twice and the value slot and byte buffer live across
 * the whole walk. A compile-time check ties the rows to the minimum file size, which
 * PatchExecutableBytes tests before it starts the walk.
 */
#include "exepatch/ExePatchTable.h"

#include <algorithm>

#include "exepatch/ExeImage.h"
#include "formats/ByteOrder.h"

namespace mwp {

// Rows 40 to 43 come back to places that rows 24 to 27 already wrote: the last
// write wins, which leaves 0x5AB989 holding -height and 0x5AB991 holding -width.
constexpr std::array<ExePatchRow, 73> ExePatchTable = {{
    // {address, kind, mode},  // row number
    {0x718780, kFullscreen, kWriteValue},             // 0
    {0x58D437, kZero, kWriteValue},                   // 1
    {0x638B24, kTwoNops, kWriteBytes},                // 2
    {0x638B03, kMovEaxEdxFiveNops, kWriteBytes},      // 3
    {0x6DE90C, kFloat2, kWriteBitPattern},            // 4
    {0x6DE910, kFloat1_2333, kWriteBitPattern},       // 5
    {0x6463F6, kHeightMinus241, kWriteValue},         // 6
    {0x6372B9, kHeightMinus198, kWriteValue},         // 7
    {0x48F2D3, kHeightMinus164, kWriteValue},         // 8
    {0x48F2E5, kWidth, kWriteValue},                  // 9
    {0x5AFFA5, kHeight, kWriteValue},                 // 10
    {0x5AFF9D, kWidth, kWriteValue},                  // 11
    {0x5C130E, kHeight, kWriteValue},                 // 12
    {0x5C1302, kWidth, kWriteValue},                  // 13
    {0x654657, kHeight, kWriteValue},                 // 14
    {0x654652, kWidth, kWriteValue},                  // 15
    {0x50668D, kHeight, kWriteValue},                 // 16
    {0x506681, kWidth, kWriteValue},                  // 17
    {0x5AB101, kHeight, kWriteValue},                 // 18
    {0x5AB0FA, kWidth, kWriteValue},                  // 19
    {0x5AB68B, kHeight, kWriteValue},                 // 20
    {0x5AB5F6, kWidth, kWriteValue},                  // 21
    {0x5AB826, kHeight, kWriteValue},                 // 22
    {0x5AB791, kWidth, kWriteValue},                  // 23
    {0x5AB97B, kNegativeHeight, kWriteValue},         // 24
    {0x5AB90C, kNegativeWidth, kWriteValue},          // 25
    {0x5AB991, kNegativeHeight, kWriteValue},         // 26
    {0x5AB989, kNegativeWidth, kWriteValue},          // 27
    {0x5AB73B, kNegativeHeight, kWriteValue},         // 28
    {0x5AB733, kNegativeWidth, kWriteValue},          // 29
    {0x5AB806, kNegativeHeight, kWriteValue},         // 30
    {0x5AB768, kNegativeWidth, kWriteValue},          // 31
    {0x5AB80D, kNegativeHeight, kWriteValue},         // 32
    {0x5AB773, kNegativeWidth, kWriteValue},          // 33
    {0x5AB66B, kNegativeHeight, kWriteValue},         // 34
    {0x5AB5CD, kNegativeWidth, kWriteValue},          // 35
    {0x5AB672, kNegativeHeight, kWriteValue},         // 36
    {0x5AB5D8, kNegativeWidth, kWriteValue},          // 37
    {0x5AB596, kNegativeHeight, kWriteValue},         // 38
    {0x5AB5A0, kNegativeWidth, kWriteValue},          // 39
    {0x5AB97B, kNegativeHeight, kWriteValue},         // 40
    {0x5AB90C, kNegativeWidth, kWriteValue},          // 41
    {0x5AB989, kNegativeHeight, kWriteValue},         // 42
    {0x5AB991, kNegativeWidth, kWriteValue},          // 43
    {0x5ABA9D, kNegativeHeight, kWriteValue},         // 44
    {0x5ABA2E, kNegativeWidth, kWriteValue},          // 45
    {0x5ABAB3, kNegativeHeight, kWriteValue},         // 46
    {0x5ABAAB, kNegativeWidth, kWriteValue},          // 47
    {0x63B175, kHeight, kWriteValue},                 // 48
    {0x63B6B0, kHeight, kWriteValue},                 // 49
    {0x525BA6, kHeight, kWriteValue},                 // 50
    {0x5318FF, kHeight, kWriteValue},                 // 51
    {0x58421D, kHeight, kWriteValue},                 // 52
    {0x63B64D, kHeight, kWriteValue},                 // 53
    {0x63B655, kHeight, kWriteValue},                 // 54
    {0x5AAFE7, kNegativeHeight, kWriteValue},         // 55
    {0x5AAFEC, kFourHundredMinusWidth, kWriteValue},  // 56
    {0x5AADB3, kNegativeHeight, kWriteValue},         // 57
    {0x5AADB8, kFourHundredMinusWidth, kWriteValue},  // 58
    {0x5AAFF7, kHeight, kWriteValue},                 // 59
    {0x5AAFFE, kWidthMinus400, kWriteValue},          // 60
    {0x5AADC3, kHeight, kWriteValue},                 // 61
    {0x5AADCA, kWidthMinus400, kWriteValue},          // 62
    {0x63A89C, kHeight, kWriteValue},                 // 63
    {0x5318C7, kWidthMinus400, kWriteValue},          // 64
    {0x52AE2C, kWidthMinus400, kWriteValue},          // 65
    {0x513982, kWidthMinus400, kWriteValue},          // 66
    {0x513995, kWidthMinus400, kWriteValue},          // 67
    {0x63A7E5, kWidthMinus400, kWriteValue},          // 68
    {0x63A7FA, kWidthMinus400, kWriteValue},          // 69
    {0x63A845, kWidthMinus400, kWriteValue},          // 70
    {0x61BA66, kWidthMinus1, kWriteValue},            // 71
    {0x61BAA8, kHeightMinus1, kWriteValue},           // 72
}};

namespace {

// The byte buffer is written only by the two rows that fill it, so a byte count
// never comes from a resolution value; and no row reaches past the size that
// PatchExecutableBytes insists on, so no write ever runs past the end.
constexpr bool RowsAreConsistent() {
  uint32_t farthestEnd = 0;
  for (const ExePatchRow& row : ExePatchTable) {
    // In byte mode the slot serves as a length. A row pairing kWriteBytes with kWidth, for
    // example, would use the screen width as its byte count, so such a pairing must not build.
    if (row.mode == kWriteBytes && row.kind != kTwoNops && row.kind != kMovEaxEdxFiveNops) {
      return false;
    }
    // Row 0 sets the maximum: 0x718780 - 0x400000 + 4 = 0x318784.
    farthestEnd = std::max(farthestEnd, row.address - kExeImageBase + WrittenLength(row));
  }
  // Equality, not a mere upper bound: if the farthest row moves in either direction,
  // kExpectedMinimumExecutableSize has to change with it.
  return farthestEnd == kExpectedMinimumExecutableSize;
}
static_assert(RowsAreConsistent(), "value table does not fit the expected executable");

}  // namespace

// Width and height are used as given, with no range check here. Each row first settles the slot,
// and the buffer if its kind fills it, and only then writes.
Status ApplyExePatchTable(ExeBytes& exe, int32_t width, int32_t height, bool fullscreen) {
  // The slot holds the bit pattern of a signed 32-bit value. It is kept
  // unsigned so that any size, however extreme, wraps as two's complement
  // instead of overflowing. Like the byte buffer it carries over between rows.
  uint32_t slot = 0;
  std::array<uint8_t, 20> buffer{};
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t h = static_cast<uint32_t>(height);

  for (const ExePatchRow& row : ExePatchTable) {
    // There is no default case, so a kind without a case of its own would write whatever the
    // previous row left in the slot.
    switch (row.kind) {
      case kWidth:
        slot = w;
        break;
      case kHeight:
        slot = h;
        break;
      case kFloat1_2333:
        // As an IEEE 754 single this reads as about 1.233333. The slot is an integer, so assigning
        // the float itself would convert it to 1 and lose the pattern.
        slot = 0x3F9DDDDB;
        break;
      case kFloat2:
        slot = 0x40000000;
        break;
      case kWidthMinus1:
        slot = w - 1;
        break;
      case kHeightMinus1:
        slot = h - 1;
        break;
      case kWidthMinus400:
        // A width of 1920 gives 1520; a width of 320 wraps to 0xFFFFFFB0, which reads as -80 when
        // signed.
        slot = w - 400;
        break;
      case kHeightMinus164:
        slot = h - 164;
        break;
      case kHeightMinus198:
        slot = h - 198;
        break;
      case kTwoNops:
        // Clears all twenty bytes so that nothing from an earlier fill stays behind the new ones.
        buffer.fill(0);
        buffer[0] = 0x90;
        buffer[1] = 0x90;
        // Here the slot is the number of buffer bytes to write, not a value for the executable.
        slot = 2;
        break;
      case kMovEaxEdxFiveNops:
        buffer.fill(0);
        // 89 D0 is the x86 instruction mov eax, edx. With five one-byte NOPs after it the run is
        // seven bytes long, so row 3 covers 0x638B03 up to, but not including, 0x638B0A.
        buffer[0] = 0x89;
        buffer[1] = 0xD0;
        std::fill(buffer.begin() + 2, buffer.begin() + 7, uint8_t{0x90});
        slot = 7;
        break;
      case kNegativeWidth:
        // Subtracting from unsigned zero is defined even for the lowest int32_t, where a signed
        // negation would overflow. A width of 1920 becomes 0xFFFFF880, stored as 80 F8 FF FF.
        slot = 0 - w;
        break;
      case kNegativeHeight:
        slot = 0 - h;
        break;
      case kFullscreen:
        slot = fullscreen ? 1 : 0;
        break;
      case kHeightMinus241:
        slot = h - 241;
        break;
      case kZero:
        slot = 0;
        break;
      case kFourHundredMinusWidth:
        // The exact negative of what kWidthMinus400 gives: 1920 yields -1520, held as 0xFFFFFA10.
        slot = 400 - w;
        break;
      case kThreeHundred:
        slot = 300;
        break;
    }

    // For example, 0x5AB989 becomes file position 0x1AB989. The subtraction is done in 32 bits, so
    // an address below the base would wrap to a huge position.
    const uint64_t position = row.address - kExeImageBase;
    Status status;
    // Both modes share one path because the float constants are already in the slot as raw bits.
    if (row.mode == kWriteValue || row.mode == kWriteBitPattern) {
      uint8_t bytes[4];
      StoreLE32(bytes, slot);
      status = exe.WriteAt(position, bytes, sizeof bytes);
    } else if (row.mode == kWriteBytes) {
      // The cap keeps the read inside the buffer whatever the slot holds; the table's own counts,
      // 2 and 7, stay well below it. The template argument is spelled out because slot and size()
      // may differ in type.
      status = exe.WriteAt(position, buffer.data(), std::min<size_t>(slot, buffer.size()));
    }
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace mwp
