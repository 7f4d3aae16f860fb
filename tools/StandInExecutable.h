#pragma once

// The headers of a stand-in for the game's executable, shared by the sample
// game, the tests and the fuzzing: just as much of a 32-bit Windows program as
// the executable check reads, with one section that holds the rest of the file
// at its address less the image base, so that every patched place is where the
// tables expect it. It can't run, but its headers are whole enough for the
// system to map it as a program's image, as a running game holds its
// executable.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exepatch/ExeImage.h"
#include "formats/ByteOrder.h"

namespace mwp {

// Where the headers go, for tests that damage them.
constexpr uint32_t kStandInPeHeader = 0x80;  // the "PE" signature, then the file header
constexpr uint32_t kStandInOptionalHeader = kStandInPeHeader + 24;
constexpr uint16_t kStandInOptionalHeaderSize = 0xE0;
constexpr uint32_t kStandInSectionHeader = kStandInOptionalHeader + kStandInOptionalHeaderSize;
// The section's data starts here in the file and here less the image base in memory.
constexpr uint32_t kStandInSectionStart = 0x1000;

// Clears the first kStandInSectionStart bytes of `bytes`, which has the size of
// the executable already (at least kExpectedMinimumExecutableSize), and writes
// the headers there; the section holds everything after them.
inline void WriteStandInExecutableHeader(std::vector<uint8_t>& bytes) {
  assert(bytes.size() >= kExpectedMinimumExecutableSize);
  std::fill(bytes.begin(), bytes.begin() + kStandInSectionStart, uint8_t{0});
  uint8_t* const data = bytes.data();
  std::memcpy(data, "MZ", 2);
  StoreLE32(data + 0x3C, kStandInPeHeader);

  uint8_t* const pe = data + kStandInPeHeader;
  std::memcpy(pe, "PE\0\0", 4);
  StoreLE16(pe + 4, 0x14C);  // x86
  StoreLE16(pe + 6, 1);      // sections
  StoreLE16(pe + 20, kStandInOptionalHeaderSize);
  StoreLE16(pe + 22, 0x103);  // an executable for 32 bits, without relocations

  uint8_t* const optional = data + kStandInOptionalHeader;
  StoreLE16(optional, 0x10B);  // PE32
  StoreLE32(optional + 28, kExeImageBase);
  StoreLE32(optional + 32, kStandInSectionStart);  // section alignment
  StoreLE32(optional + 36, 0x200);                 // file alignment
  StoreLE16(optional + 40, 4);                     // operating system version
  StoreLE16(optional + 48, 4);                     // subsystem version
  const uint32_t imageSize = (static_cast<uint32_t>(bytes.size()) + kStandInSectionStart - 1) &
                             ~(kStandInSectionStart - 1);
  StoreLE32(optional + 56, imageSize);
  StoreLE32(optional + 60, kStandInSectionStart);  // size of the headers
  StoreLE16(optional + 68, 2);                     // a windowed program
  StoreLE32(optional + 72, 0x100000);              // stack reserve and commit,
  StoreLE32(optional + 76, 0x1000);                // heap reserve and commit
  StoreLE32(optional + 80, 0x100000);
  StoreLE32(optional + 84, 0x1000);
  StoreLE32(optional + 92, 16);  // data directories, all empty

  // Both sizes the same: none of it is zero-filled memory beyond the file's data.
  uint8_t* const section = data + kStandInSectionHeader;
  const uint32_t sectionSize = static_cast<uint32_t>(bytes.size() - kStandInSectionStart);
  std::memcpy(section, ".text", 5);
  StoreLE32(section + 8, sectionSize);
  StoreLE32(section + 12, kStandInSectionStart);
  StoreLE32(section + 16, sectionSize);
  StoreLE32(section + 20, kStandInSectionStart);
  StoreLE32(section + 36, 0xE0000060);  // code and data; readable, writable, executable
}

}  // namespace mwp
