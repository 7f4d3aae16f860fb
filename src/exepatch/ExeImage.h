#pragma once

// The game's executable as the value table and the code patches see it: a
// 32-bit Windows program loaded at a fixed base whose patched places sit in
// the file at their address less that base. Checks of a file's bytes against
// that layout, which read nothing but the bytes they are given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Status.h"

namespace mwp {

// The executable's image base: a place's file position is its address minus this.
constexpr uint32_t kExeImageBase = 0x400000;

// The farthest byte that the value table writes ends here (row 0 writes four
// bytes at 0x318780); a shorter file is not the executable the tables belong to.
constexpr uint64_t kExpectedMinimumExecutableSize = 0x318784;

// Whether a file of `size` bytes is long enough to be the executable that
// the tables were made for. The error is the reason alone: "it is N bytes
// long, at least M expected".
Status CheckExecutableLength(uint64_t size);

// Whether `data` is laid out as the executable that the value table and the
// code patches were made for: at least kExpectedMinimumExecutableSize bytes, a
// 32-bit Windows program for x86 with the image base kExeImageBase, and every
// place that the table or a patch writes inside one section whose data lies in
// the file at its address less the image base. Ok, or an error whose message
// is the reason alone, without the file's name, e.g. "it is no Windows program
// (it does not start with \"MZ\")". Whatever the header says, nothing past
// `size` is read.
Status CheckExecutableLayout(const uint8_t* data, size_t size);

// True when any one code patch has every fixed byte in place, i.e. this tool
// converted the file, even where a hand or another tool set part of it back:
// the game's own code holds none of them. Fields that hold resolution values
// ({W}, {H-600}, ...) match anything, so the patches of fields alone (1 and 2)
// prove nothing either way. Nothing past `size` is read; a file too short for
// a patch does not hold it. Defined beside the code patches, whose parsed
// bytes it compares with.
bool HoldsAnyCodePatch(const uint8_t* data, size_t size);

// The executable's bytes in memory, written like its file by the value table
// and the code patches, so that a run patches the pristine copy it has read
// and writes the result once. Never grown: a write past the end is an error
// that names the file.
class ExeBytes {
 public:
  ExeBytes(std::vector<uint8_t>& bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {}

  Status WriteAt(uint64_t position, const uint8_t* data, size_t size);

 private:
  std::vector<uint8_t>& bytes_;
  std::string name_;
};

}  // namespace mwp
