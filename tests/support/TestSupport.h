#pragma once

// Helpers shared by the test folders.

#include <gtest/gtest.h>
#include <stdlib.h>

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

// Keeps what a run shows the user, for the test to look at.
class RecordingReporter : public RunReporter {
 public:
  void Log(const std::string& line) override { logs.push_back(line); }
  void ShowMessage(const std::string& message) override { messages.push_back(message); }

  std::vector<std::string> logs;
  std::vector<std::string> messages;
};

}  // namespace mwp::testing_support
