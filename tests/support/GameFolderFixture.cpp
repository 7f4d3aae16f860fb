/*
 * Builds sample games and runs the tool on them through the shell. MakeGame and Cli both assemble
 * a command line for RunCommand, so paths in it must pass through Quote. SetUp has to run first,
 * since it fills the root and state folders that both rely on.
 */
#include "support/GameFolderFixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace mwp::cli_test {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult RunCommand(const std::string& commandLine) {
  testing_support::ScratchFolder output("cli-output");
  const std::string outPath = output.Path("out");
  const std::string errPath = output.Path("err");
  // The parentheses make the redirections cover the whole command line, even one with several
  // commands joined by ; or &&.
  std::string full = "(" + commandLine + ") </dev/null >" + Quote(outPath) + " 2>" + Quote(errPath);
  int status = std::system(full.c_str());
  CommandResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::vector<uint8_t>> files;
  // A missing folder holds no files.
  std::error_code error;
  // The error_code overloads keep a failure from throwing; the walk then stops and returns the
  // files gathered so far.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) {
      files[fs::relative(it->path(), folder).generic_string()] = ReadBytes(it->path().string());
    }
  }
  return files;
}

void GameFolderTest::SetUp() {
  ASSERT_FALSE(folder_.path().empty());
  root_ = folder_.path();
  // The tests that run the tool as another user need it to see into the folder.
  std::filesystem::permissions(
      root_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
  stateHome_ = root_ + "state";
  // For the tests that start the tool themselves, too.
  ASSERT_EQ(setenv("XDG_STATE_HOME", stateHome_.c_str(), 1), 0);
}

std::string GameFolderTest::MakeGame(const std::string& name) {
  std::string game = root_ + name + "/";
  CommandResult made = RunCommand(Quote(MWP_SAMPLE_GAME_PATH) + " " + Quote(game));
  EXPECT_EQ(made.exitStatus, 0) << made.err;
  return game;
}

CommandResult GameFolderTest::Cli(const std::string& arguments, const std::string& asUser) {
  std::string command = Quote(MWP_CLI_PATH) + " " + arguments;
  if (!asUser.empty()) {
    // The $(id -g ...) part stays unquoted because RunCommand's shell must expand it to the user's
    // group id.
    command =
        "setpriv --reuid=" + asUser + " --regid=$(id -g " + asUser + ") --clear-groups " + command;
  }
  // Set in front of the whole command, so the variable is inherited through setpriv as well.
  return RunCommand("XDG_STATE_HOME=" + Quote(stateHome_) + " " + command);
}

}  // namespace mwp::cli_test
