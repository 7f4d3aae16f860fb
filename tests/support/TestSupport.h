#pragma once

// Helpers shared by the test folders.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/RunReporter.h"

namespace mwp::testing_support {

// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "mwp") {
    std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "can't create " << pattern;
      return;
    }
    path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, with a trailing "/".
  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// The 64-bit FNV-1a digest of `bytes`: a stated constant in a test pins a
// whole file's content, so that a change anywhere in it shows.
inline uint64_t Fnv1a64(const std::vector<uint8_t>& bytes) {
  uint64_t digest = 0xCBF29CE484222325u;
  for (uint8_t byte : bytes) {
    digest ^= byte;
    digest *= 0x100000001B3u;
  }
  return digest;
}

// Keeps what a run shows the user, for the test to look at.
class RecordingReporter : public RunReporter {
 public:
  void Log(const std::string& line) override { logs.push_back(line); }
  void ShowMessage(const std::string& message) override { messages.push_back(message); }

  std::vector<std::string> logs;
  std::vector<std::string> messages;
};

}  // namespace mwp::testing_support
