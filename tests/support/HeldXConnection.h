#pragma once

#include <memory>

// Xlib's Display, without Xlib's macros in every test that includes this.
struct _XDisplay;

namespace mwp {

// A connection to the X server in DISPLAY, open for the life of the object.
// Xvfb, unless started with -noreset, resets whenever its last client leaves
// and refuses clients while it does. A test that asks the server through one
// client after another (xrandr, then the code under test) holds one of these
// around both, so that neither client leaves the server clientless for the
// other to meet in a reset.
class HeldXConnection {
 public:
  // Fails the calling test when the server cannot be reached.
  HeldXConnection();
  ~HeldXConnection();
  HeldXConnection(const HeldXConnection&) = delete;
  HeldXConnection& operator=(const HeldXConnection&) = delete;

  bool open() const { return display_ != nullptr; }

 private:
  struct Closer {
    void operator()(_XDisplay* display) const;
  };
  std::unique_ptr<_XDisplay, Closer> display_;
};

}  // namespace mwp
