#include "support/HeldXConnection.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) clash with names in other headers.
#include <X11/Xlib.h>

namespace mwp {

void HeldXConnection::Closer::operator()(_XDisplay* display) const { XCloseDisplay(display); }

// Another test's client may have just left a resetting server, which then
// drops this one for a moment, at times before Xlib has written its greeting:
// that write must fail the attempt, not end the test by SIGPIPE. A server
// that is not there at all is still refused after a few seconds.
HeldXConnection::HeldXConnection() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous = {};
  sigaction(SIGPIPE, &ignore, &previous);
  for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    display_.reset(XOpenDisplay(nullptr));
  }
  sigaction(SIGPIPE, &previous, nullptr);
  if (!display_) {
    const char* name = std::getenv("DISPLAY");
    ADD_FAILURE() << "the X server in DISPLAY=" << (name != nullptr ? name : "(unset)")
                  << " cannot be reached";
  }
}

HeldXConnection::~HeldXConnection() = default;

}  // namespace mwp
