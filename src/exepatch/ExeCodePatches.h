#pragma once

// The hand-coded machine-code patches of the game's executable: short runs of
// x86 instructions, most of them chained by jumps, and two plain values, some
// carrying numbers computed from the chosen screen size.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Files.h"
#include "platform/Status.h"

namespace mwp {

struct ExeCodePatch {
  uint32_t position;  // from the start of the file; the address is this + kExeImageBase
  uint32_t length;    // bytes written, exactly
  // Hexadecimal bytes separated by single blanks. A field in braces stands for
  // four bytes of a signed 32-bit value, little-endian: {W}, {H}, optionally
  // halved ("/2", truncating toward zero) and less a decimal number, such as
  // {H-600} or {W/2-400}; W and H are the chosen width and height.
  std::string_view bytes;
};

// Written in this order, after the value table. No two of them overlap.
extern const std::array<ExeCodePatch, 67> ExeCodePatchList;

// Writes every patch of ExeCodePatchList into `exe`, then forces the file's data
// to disk. Stops at the first failure, which names the file.
Status WriteExeCodePatches(RandomAccessFile& exe, int32_t width, int32_t height);

}  // namespace mwp
