#pragma once

// Helpers shared by the test folders: a scratch folder per test and a reporter
// that keeps what it is told.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/RunReporter.h"
#include "support/TestBytes.h"

namespace mwp::testing_support {

// A fresh folder of its own for one test, below GoogleTest's temporary
// folder, removed with everything in it afterwards, even where the test took
// permissions away.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "mwp") {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(::testing::TempDir());
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // create_directory answers false for a name that exists: then another one is drawn.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = base / (prefix + "-" + std::to_string(random() % 1000000000000));
      std::error_code error;
      if (fs::create_directory(candidate, error)) {
        path_ = candidate.generic_string() + "/";
        return;
      }
      if (error) break;
    }
    ADD_FAILURE() << "can't create a scratch folder in " << base;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (!error) return;
    GiveOwnerEverything();
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, with a trailing "/".
  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + name; }

  // Writes a file into the folder; returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& contents) const {
    WriteBytes(Path(name), contents);
    return Path(name);
  }

 private:
  void GiveOwnerEverything() const {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // A folder's entry comes before its content, so it is opened only after it is readable.
    for (fs::recursive_directory_iterator it(path_, ignored), end; it != end;
         it.increment(ignored)) {
      if (!it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
  }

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
