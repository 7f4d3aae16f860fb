/*
 * Helpers for driving wxWidgets windows and child processes from a test. LaterSteps chains
 * one-shot timers, so its steps run only while an event loop is running; HandleEventsFor uses one
 * such step to leave its own loop. StartProcess and WaitForProcess belong together: the id from
 * the first is reaped by the second.
 */
#include "support/GuiTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/listbox.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace mwp {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

std::vector<std::string> Entries(const wxListBox& list) {
  std::vector<std::string> entries;
  for (unsigned int i = 0; i < list.GetCount(); ++i)
    entries.push_back(list.GetString(i).utf8_string());
  return entries;
}

void Click(wxWindow& button) {
  wxCommandEvent click(wxEVT_BUTTON, button.GetId());
  click.SetEventObject(&button);
  button.ProcessWindowEvent(click);
}

void LaterSteps::Then(int milliseconds, std::function<void()> step) {
  steps_.push_back({milliseconds, std::move(step)});
}

// Needs at least one step added by Then, because front() on an empty vector is undefined.
void LaterSteps::Start() {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunNext(); });
  timer_.StartOnce(steps_.front().first);
}

// The step is taken off the list and the next timer started before it runs, because a step may
// open a modal dialog and not return until a later step closes it. With steps at 0 and 100 ms, the
// second fires inside the first one's loop.
void LaterSteps::RunNext() {
  const std::function<void()> step = std::move(steps_.front().second);
  steps_.erase(steps_.begin());
  if (!steps_.empty()) timer_.StartOnce(steps_.front().first);
  step();
}

void HandleEventsFor(int milliseconds) {
  wxGUIEventLoop loop;
  LaterSteps end;
  end.Then(milliseconds, [&loop] { loop.Exit(); });
  end.Start();
  loop.Run();
}

pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change until the spawn is done.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawnp returns an error number directly, 0 meaning success, and looks the program up in
  // PATH when its name has no slash.
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

int WaitForProcess(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    // The deadline is tested after waitpid, so even a wait of 0 seconds polls once.
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

CurrentDirectoryChange::CurrentDirectoryChange(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path);
}

CurrentDirectoryChange::~CurrentDirectoryChange() {
  // The error_code overload keeps the destructor from throwing if the old directory is gone.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace mwp
