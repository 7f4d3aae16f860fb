#pragma once

// Scratch files for the executable patching tests: a private folder that is
// removed afterwards, and stand-ins for the executable filled with seeded
// pseudo-random bytes, so that any byte written by mistake shows.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TestSupport.h"

namespace mwp {

class ScratchFolder : public testing_support::ScratchFolder {
 public:
  ScratchFolder() : testing_support::ScratchFolder("exepatch") {}
  std::string File(const std::string& name) const { return Path(name); }
};

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  Status status = ReadWholeFile(path, bytes);
  EXPECT_TRUE(status.ok()) << status.message();
  return bytes;
}

// Bytes expected at a file position.
struct ExpectedBytes {
  uint32_t position;
  std::vector<uint8_t> bytes;
};

inline void ExpectBytesAt(const std::vector<uint8_t>& file, const ExpectedBytes& expected) {
  ASSERT_LE(expected.position + expected.bytes.size(), file.size());
  std::vector<uint8_t> actual(file.begin() + expected.position,
                              file.begin() + expected.position + expected.bytes.size());
  EXPECT_EQ(actual, expected.bytes) << "at file position 0x" << std::hex << expected.position;
}

}  // namespace mwp
