/*
 * Finds and drives another program's dialog purely through Xlib calls. WaitForDialog polls the
 * root window's children until one is viewable and matches both process id and title, checking
 * through Child whether the program is still running. Windows may vanish between two requests, so
 * the display should come from OpenTestDisplay, whose error handler turns that into a failed call.
 */
#include "support/DialogOnScreen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/GuiTestSupport.h"

namespace mwp {
namespace {

constexpr char kTitle[] = "Morvessan Widescreen Patch by Orvantes";

// Xlib allocates what its queries return, so it must go back through XFree, not delete. unique_ptr
// skips the call for null.
struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

bool HasPid(Display* display, Window window, pid_t pid) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &left, &data) != Success) {
    return false;
  }
  std::unique_ptr<unsigned char, XFreer> owned(data);
  // Xlib hands back format 32 items as C longs, even where long is 64 bits wide, hence the cast to
  // unsigned long and not to a 32-bit type.
  return data != nullptr && format == 32 && count == 1 &&
         *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
}

bool HasTitle(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || name == nullptr) return false;
  std::unique_ptr<char, XFreer> owned(name);
  return std::string(name) == kTitle;
}

// Only a window or its property vanishing under us is expected; anything else
// still ends the program, with Xlib's own report.
XErrorHandler xlibDefaultHandler = nullptr;

int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return xlibDefaultHandler(display, error);
}

}  // namespace

DisplayHandle OpenTestDisplay() {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (display) {
    XErrorHandler previous = XSetErrorHandler(IgnoreVanishedWindows);
    // On a second call the previous handler is already ours; storing it would make
    // IgnoreVanishedWindows call itself without end.
    if (previous != IgnoreVanishedWindows) xlibDefaultHandler = previous;
  }
  return display;
}

Child::~Child() {
  // kill() with 0 or -1 would signal a whole group of processes, so an id that is not positive
  // must stop here. A stored status means the process was already reaped and its id may have been
  // reused.
  if (pid_ <= 0 || status_ != -1) return;
  kill(pid_, SIGKILL);
  WaitForProcess(pid_, 10);
}

bool Child::Ended(double seconds) {
  // A wait status can be collected only once, so it is kept and later calls do not wait again.
  if (status_ == -1) status_ = WaitForProcess(pid_, seconds);
  return status_ != -1;
}

// There is no window manager, so top-level windows are children of the root window.
Window WaitForDialog(Display* display, pid_t pid, Child& child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline && !child.Ended(0)) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      std::unique_ptr<Window, XFreer> owned(children);
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Cheapest rejection first: a window that is gone or not yet mapped is skipped, and looked
        // at afresh in the next round 50 ms later.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && HasPid(display, children[i], pid) &&
            HasTitle(display, children[i])) {
          return children[i];
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return None;
}

void SendDeleteWindow(Display* display, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Xlib buffers requests; without the flush the message could stay in this process while the test
  // waits for the dialog to react.
  XFlush(display);
}

bool Advertises(Display* display, Window window, const char* protocolName) {
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  std::unique_ptr<Atom, XFreer> owned(protocols);
  const Atom wanted = XInternAtom(display, protocolName, False);
  for (int i = 0; i < count; ++i) {
    if (protocols[i] == wanted) return true;
  }
  return false;
}

}  // namespace mwp
