#pragma once

// Scratch files for the executable patching tests: a private folder that is
// removed afterwards, and stand-ins for the executable filled with seeded
// pseudo-random bytes, so that any byte written by mistake shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/ExecutableFile.h"
#include "support/TestSupport.h"

namespace mwp {

using ScratchFolder = testing_support::ScratchFolder;
using testing_support::PatchExecutableFile;
using testing_support::RandomBytes;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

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
