#pragma once

// A built program started as a child process, and its dialog found on the X
// server in DISPLAY, for tests that drive the program as the user meets it.
// Include this last: Xlib's macros (None, Bool, Status) clash with names in
// other headers.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <memory>

namespace mwp {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The X server in DISPLAY, or null. Other programs' windows come and go while
// a test looks at them (Wine makes and drops helper windows all the time), so
// asking about one that has just gone must fail the call, not end the test
// program as Xlib's default error handler does.
DisplayHandle OpenTestDisplay();

// A started program; one still running when the test ends is killed.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Waits up to `seconds` for the program to end; true once it has.
  bool Ended(double seconds);
  // Its wait status once it has ended, -1 before.
  int status() const { return status_; }

 private:
  pid_t pid_;
  int status_ = -1;
};

// The dialog of process `pid`, with the program's title, once it is on the
// screen; None when it does not show within a minute or the program ends.
Window WaitForDialog(Display* display, pid_t pid, Child& child);

// What the window manager sends when the user clicks the close box.
void SendDeleteWindow(Display* display, Window window);

// Whether `window` takes the window manager's message `protocolName`.
bool Advertises(Display* display, Window window, const char* protocolName);

}  // namespace mwp
