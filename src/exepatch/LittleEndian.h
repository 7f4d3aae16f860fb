#pragma once

#include <cstdint>

namespace mwp {

// The executable is little-endian; a negative value goes in as its two's complement.
inline void StoreLittleEndian32(uint32_t value, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace mwp
