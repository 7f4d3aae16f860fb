// The built program as the user meets it: started on the X server in DISPLAY,
// closed once with "Quit" and once with the title bar's close box, which is
// the window manager's WM_DELETE_WINDOW message.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <wx/button.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "app/MorvessanWidescreenPatchDialog.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mwp {
namespace {

constexpr char kTitle[] = "Morvessan Widescreen Patch by Orvantes";

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

// A started program; one still running when the test ends is killed.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0 || status_ != -1) return;
    kill(pid_, SIGKILL);
    WaitForProcess(pid_, 10);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Ended(double seconds) {
    if (status_ == -1) status_ = WaitForProcess(pid_, seconds);
    return status_ != -1;
  }
  int status() const { return status_; }

 private:
  pid_t pid_;
  int status_ = -1;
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
  return data != nullptr && format == 32 && count == 1 &&
         *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
}

bool HasTitle(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || name == nullptr) return false;
  std::unique_ptr<char, XFreer> owned(name);
  return std::string(name) == kTitle;
}

// The dialog of process `pid` once it is on the screen, or None. There is no
// window manager, so top-level windows are children of the root window.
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

// What the window manager sends when the user clicks the close box.
void SendDeleteWindow(Display* display, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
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

// Where "Quit" lies in the dialog's window: the same dialog, laid out here on
// the same X server, has the same geometry.
wxPoint QuitButtonCentre() {
  MorvessanWidescreenPatchDialog dialog;
  dialog.Layout();
  const wxRect button = dialog.QuitButton->GetRect();
  return wxPoint(button.x + button.width / 2, button.y + button.height / 2);
}

// A real pointer click (XTEST, through xdotool) at `where` in `window`.
bool ClickAt(Window window, wxPoint where) {
  const pid_t xdotool =
      StartProcess("xdotool", {"mousemove", "--window", std::to_string(window),
                               std::to_string(where.x), std::to_string(where.y), "click", "1"});
  if (xdotool <= 0) return false;
  const int status = WaitForProcess(xdotool, 30);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class CloseBy { QuitButton, CloseBox };

struct CloseCase {
  const char* name;
  CloseBy how;
  std::vector<std::string> arguments;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class ProgramTest : public testing::TestWithParam<CloseCase> {};

TEST_P(ProgramTest, EndsWithStatusMinusOne) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X server: DISPLAY is unset";
  const CloseCase& c = GetParam();
  const wxPoint quit = QuitButtonCentre();
  DisplayHandle display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display);

  Child child(StartProcess(MWP_PROGRAM_PATH, c.arguments));
  ASSERT_GT(child.pid(), 0);
  const Window dialog = WaitForDialog(display.get(), child.pid(), child);
  ASSERT_NE(dialog, None) << "the dialog never showed";
  if (c.how == CloseBy::CloseBox) {
    ASSERT_TRUE(Advertises(display.get(), dialog, "WM_DELETE_WINDOW"));
  }

  // A press that arrives while the toolkit is still settling may be lost;
  // pressing again is what a user would do.
  for (int attempt = 0; attempt < 3 && !child.Ended(0); ++attempt) {
    if (c.how == CloseBy::QuitButton) {
      ASSERT_TRUE(ClickAt(dialog, quit)) << "xdotool failed";
    } else {
      SendDeleteWindow(display.get(), dialog);
    }
    child.Ended(15);
  }
  ASSERT_TRUE(child.Ended(0)) << "the program is still running";
  ASSERT_TRUE(WIFEXITED(child.status())) << "wait status " << child.status();
  EXPECT_EQ(WEXITSTATUS(child.status()), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Closing, ProgramTest,
    testing::Values(CloseCase{"Quit", CloseBy::QuitButton, {}},
                    CloseCase{"CloseBox", CloseBy::CloseBox, {}},
                    CloseCase{"QuitWithArguments",
                              CloseBy::QuitButton,
                              {"--display=:12345", "--help", "/no/such/game"}},
                    CloseCase{"CloseBoxWithArguments", CloseBy::CloseBox, {"-v", "1024x768"}}),
    [](const testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

// The Windows build of the dialog under Wine, closed by the close box as a
// window manager closes it; the shell sees Windows' exit code -1 as 255.
// scripts/test-windows.sh runs it with the program and Wine's loader in
// MWP_WINDOWS_PROGRAM and MWP_WINE.
TEST(WindowsProgramTest, CloseBoxEndsItWithStatusMinusOne) {
  const char* program = std::getenv("MWP_WINDOWS_PROGRAM");
  const char* wine = std::getenv("MWP_WINE");
  if (program == nullptr || wine == nullptr) {
    GTEST_SKIP() << "MWP_WINDOWS_PROGRAM and MWP_WINE are unset; scripts/test-windows.sh sets them";
  }
  if (!HaveDisplay()) GTEST_SKIP() << "no X server: DISPLAY is unset";
  DisplayHandle display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display);

  Child child(StartProcess(wine, {program}));
  ASSERT_GT(child.pid(), 0);
  const Window dialog = WaitForDialog(display.get(), child.pid(), child);
  ASSERT_NE(dialog, None) << "the dialog never showed";
  ASSERT_TRUE(Advertises(display.get(), dialog, "WM_DELETE_WINDOW"));
  for (int attempt = 0; attempt < 3 && !child.Ended(0); ++attempt) {
    SendDeleteWindow(display.get(), dialog);
    child.Ended(15);
  }
  ASSERT_TRUE(child.Ended(0)) << "the program is still running";
  ASSERT_TRUE(WIFEXITED(child.status())) << "wait status " << child.status();
  EXPECT_EQ(WEXITSTATUS(child.status()), 255);
}

}  // namespace
}  // namespace mwp
