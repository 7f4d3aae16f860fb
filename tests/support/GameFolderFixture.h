#pragma once

// Sample game folders and runs of the command-line tool on them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace mwp::cli_test {

struct CommandResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs a shell command line with stdin closed; captures stdout and stderr.
CommandResult RunCommand(const std::string& commandLine);
std::string Quote(const std::string& text);

using testing_support::Load16;
using testing_support::Load32;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::WriteBytes;
using testing_support::WriteText;

// Every regular file below `folder`, by path relative to it, with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& folder);

// A fresh temporary folder per test, removed afterwards.
class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Writes a sample game folder below the test's temporary folder; returns
  // its path with a trailing "/".
  std::string MakeGame(const std::string& name = "game");
  // Runs the command-line tool with these arguments (already quoted).
  CommandResult Cli(const std::string& arguments, const std::string& asUser = "");

  testing_support::ScratchFolder folder_{"e2e"};
  std::string root_;
  // The XDG_STATE_HOME of the tool's runs, where they keep their log: the
  // test's own, never the user's.
  std::string stateHome_;
};

}  // namespace mwp::cli_test
