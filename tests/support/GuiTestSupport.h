#pragma once

#include <sys/types.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxListBox;
class wxWindow;

namespace mwp {

// True when an X server is there to open windows on; tests skip otherwise.
bool HaveDisplay();

// The texts of every entry, top to bottom.
std::vector<std::string> Entries(const wxListBox& list);

// Clicks `button` as the user would: its click event, handled where it would be.
void Click(wxWindow& button);

// Runs steps on the GUI thread from inside whatever event loop is running, as
// the user's clicks would come: each one `milliseconds` after the previous.
class LaterSteps {
 public:
  void Then(int milliseconds, std::function<void()> step);
  // Starts the first step.
  void Start();

 private:
  void RunNext();

  std::vector<std::pair<int, std::function<void()>>> steps_;
  wxTimer timer_;  // without an owner, its events come to the timer itself
};

// Lets the GUI thread handle whatever comes for `milliseconds`, in an event
// loop of its own.
void HandleEventsFor(int milliseconds);

// Starts `program` with `arguments`, standard input from /dev/null. Returns the
// process id, or -1.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments);

// Waits for a started process to end, up to `seconds`. Returns its wait
// status, or -1 when it is still running.
int WaitForProcess(pid_t pid, double seconds);

// Makes `path` the current directory for the life of the object.
class CurrentDirectoryChange {
 public:
  explicit CurrentDirectoryChange(const std::string& path);
  ~CurrentDirectoryChange();
  CurrentDirectoryChange(const CurrentDirectoryChange&) = delete;
  CurrentDirectoryChange& operator=(const CurrentDirectoryChange&) = delete;

 private:
  std::string previous_;
};

}  // namespace mwp
