#pragma once

// The hand-coded machine-code patches of the game's executable: short runs of
// x86 instructions, most of them chained by jumps, and two plain values, some
// carrying numbers computed from the chosen screen size.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/Status.h"
#include "exepatch/ExeImage.h"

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

using ExeCodePatchArray = std::array<ExeCodePatch, 67>;

// Written in this order, after the value table. No two of them overlap.
extern const ExeCodePatchArray ExeCodePatchList;

// True when every patch of `patches` is made of instructions that the check
// knows and each of their relative jumps and calls lands where an instruction
// of one of them starts or at one of the exits into the game's own code that
// the list names. ExeCodePatchList is held to this at compile time; a test
// shows the check refusing a changed list.
bool JumpsLandOnPatchesOrExits(const ExeCodePatchArray& patches);

// Writes every patch of ExeCodePatchList into the executable's bytes. Stops at
// the first failure, which names the file.
Status WriteExeCodePatches(ExeBytes& exe, int32_t width, int32_t height);

}  // namespace mwp
