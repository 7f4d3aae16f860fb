/*
 * Reads and sets permission bits, makes links and a FIFO, and changes HOME for tests on POSIX
 * systems. Work that needs another process, a rival for a folder's lock or a check without root's
 * rights, goes through a forked child that answers by its exit code: 0 and 1 are answers, 2 means
 * the attempt itself failed. HOME belongs to the whole process, so objects that change it must end
 * in the reverse order of their making.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "PlatformTestSupport.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"
#include "platform/FolderLock.h"

namespace mwp::platform_test {

uint32_t FileMarks(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Drops the file type: a regular file's 0100644 becomes 0644.
  return info.st_mode & 07777;
}

void SetFileMarks(const std::string& path, uint32_t marks) {
  ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(marks)), 0) << path;
}

// The owner's write permission is the mark; the others' bits stay.
ReadOnlyMarks ReadOnlyWithOtherMarks() { return {0454, 0654}; }

uint32_t UnusualWritableMarks() { return 0620; }

namespace {

// Runs `work` in a forked child and returns its exit code, or -1.
template <typename Work>
int InChild(Work work) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and the flush of stdio buffers copied from the parent, which
  // would otherwise print the parent's pending output twice.
  if (pid == 0) ::_exit(work());
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

int TryFolderLockInOtherProcess(const std::string& folder) {
  const int code = InChild([&] {
    FolderLock lock;
    bool busy = false;
    if (!lock.TryAcquire(folder, busy).ok()) return 2;
    return busy ? 1 : 0;
  });
  return code == 0 || code == 1 ? code : -1;
}

bool CheckWritableAsOrdinaryUser(const std::string& path, std::string& message) {
  if (::geteuid() != 0) {
    Status status = CheckWritable(path);
    message = status.message();
    return status.ok();
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    ADD_FAILURE() << "no user \"nobody\" to run the check as";
    return false;
  }
  int channel[2];
  if (::pipe(channel) != 0) {
    ADD_FAILURE() << "no pipe";
    return false;
  }
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const int code = InChild([&] {
    ::close(channel[0]);
    // The user must change last: once root is given up, the groups can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) return 2;
    Status status = CheckWritable(path);
    const std::string& text = status.message();
    // The parent reads only after the child has ended, so the message waits in the pipe and must
    // fit its buffer.
    if (::write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      return 2;
    }
    return status.ok() ? 0 : 1;
  });
  ::close(channel[1]);
  message.clear();
  char chunk[256];
  // Reading ends when no write end is open, which is why the parent closes its own first.
  for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) > 0;)
    message.append(chunk, got);
  ::close(channel[0]);
  EXPECT_TRUE(code == 0 || code == 1) << "the check as user nobody did not run";
  return code == 0;
}

// The check runs as an ordinary user, whom the permission bits bind.
bool ReadOnlyMarkBinds(const std::string&) { return true; }

void OpenToEveryone(const std::string& path) {
  // The scratch folder is private to its owner (mkdtemp); "nobody" must reach
  // the file inside to get the file's own answer.
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
  // A folder needs its execute bits to be passed through; a file gets write permission for all.
  ASSERT_EQ(::chmod(path.c_str(), S_ISDIR(info.st_mode) ? 0755 : 0666), 0) << path;
}

std::vector<std::string> OtherSpellingsOf(const std::string& folder) {
  // Without the trim, "/tmp/a/" would put the link inside the folder, as "/tmp/a/ (link)", not
  // beside it.
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string link = trimmed + " (link)";
  std::vector<std::string> spellings = {trimmed + "/./", trimmed + "//"};
  if (::symlink(trimmed.c_str(), link.c_str()) == 0) spellings.push_back(link);
  return spellings;
}

FILE* OpenUnflushableStream(const std::string& folder) {
  const std::string fifo = folder + "fifo";
  if (::mkfifo(fifo.c_str(), 0600) != 0) return nullptr;
  // Read and write: a FIFO opened so does not wait for a reader.
  return std::fopen(fifo.c_str(), "r+");
}

std::string UserStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  EXPECT_NE(home, nullptr) << "HOME is unset";
  // EXPECT_NE lets the function go on, and a std::string can't be made from a null pointer.
  return std::string(home == nullptr ? "" : home) + "/.local/state";
}

SteamSettingChange::SteamSettingChange(const std::string& scratchFolder) {
  if (const char* home = getenv("HOME")) previous_ = home;
  if (scratchFolder.empty()) {
    unsetenv("HOME");
  } else {
    setenv("HOME", scratchFolder.c_str(), 1);
    steamFolder_ = WithTrailingSeparator(scratchFolder) + ".local/share/Steam/";
  }
}

SteamSettingChange::~SteamSettingChange() {
  // A HOME that was set but empty is put back as empty, not unset.
  if (previous_) {
    setenv("HOME", previous_->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace mwp::platform_test
