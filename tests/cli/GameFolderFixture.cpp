/*
 * Runs shell commands for the tests and compares folders by content. Each test gets its own
 * temporary root, in which sample games are made and the command-line tool is run, if need be as
 * another user. Every command goes through one runner that hands back exit status and both output
 * streams, so paths must be quoted before they are joined into a command line.
 */
#include "GameFolderFixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace mwp::testing {

// A single quote can't be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The parentheses make the redirections cover the whole command line, even one of several commands
// joined by semicolons.
CommandResult RunCommand(const std::string& commandLine) {
  char outPath[] = "/tmp/mwp-cli-outXXXXXX";
  char errPath[] = "/tmp/mwp-cli-errXXXXXX";
  int outFd = mkstemp(outPath);
  int errFd = mkstemp(errPath);
  EXPECT_GE(outFd, 0);
  EXPECT_GE(errFd, 0);
  fchmod(outFd, 0666);
  fchmod(errFd, 0666);
  std::string full = "(" + commandLine + ") </dev/null >" + outPath + " 2>" + errPath;
  int status = std::system(full.c_str());
  CommandResult result;
  // -1 stands for a shell that did not exit normally, such as one ended by a signal.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  close(outFd);
  close(errFd);
  unlink(outPath);
  unlink(errPath);
  return result;
}

// A file that can't be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace {
// Folders add no entry of their own, so an empty folder, or one that can't be opened, leaves no
// trace in the map.
void SnapshotInto(const std::string& folder, const std::string& relative,
                  std::map<std::string, std::vector<uint8_t>>& files) {
  DIR* dir = opendir((folder + relative).c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative + name;
    struct stat info;
    // stat follows links, so a dangling link is skipped.
    if (stat((folder + path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      SnapshotInto(folder, path + "/", files);
    } else {
      files[path] = ReadBytes(folder + path);
    }
  }
  closedir(dir);
}
}  // namespace

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  SnapshotInto(folder.back() == '/' ? folder : folder + "/", "", files);
  return files;
}

void GameFolderTest::SetUp() {
  char pattern[] = "/tmp/mwp-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = std::string(pattern) + "/";
  chmod(root_.c_str(), 0755);
}

void GameFolderTest::TearDown() {
  // Tests may leave folders read-only, which would keep rm from emptying them.
  RunCommand("chmod -R u+rwX " + Quote(root_) + "; rm -rf " + Quote(root_));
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
    command =
        "setpriv --reuid=" + asUser + " --regid=$(id -g " + asUser + ") --clear-groups " + command;
  }
  return RunCommand(command);
}

}  // namespace mwp::testing
