// The built program as the user meets it: started on the X server in DISPLAY,
// closed with "Quit", with the title bar's close box, which is the window
// manager's WM_DELETE_WINDOW message, and with Escape; and worked with a
// keyboard alone.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <wx/button.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/MorvessanWidescreenPatchDialog.h"
#include "support/EnvironmentChange.h"
#include "support/ExecutableFile.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "support/XrandrSizes.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include "support/DialogOnScreen.h"

namespace mwp {
namespace {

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

// A real key press (XTEST, through xdotool) on `window`, given the focus first
// as a window manager would give it to the window the player works in.
bool PressKey(Window window, const char* key) {
  const pid_t xdotool =
      StartProcess("xdotool", {"windowfocus", "--sync", std::to_string(window), "key", key});
  if (xdotool <= 0) return false;
  const int status = WaitForProcess(xdotool, 30);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class CloseBy { QuitButton, CloseBox, EscapeKey };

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
  DisplayHandle display = OpenTestDisplay();
  ASSERT_TRUE(display);
  // Started in a game folder, as a player starts it there: elsewhere it would
  // first ask for the game folder (GameFolderChoiceTest).
  testing_support::ScratchFolder game("program");
  ASSERT_FALSE(game.path().empty());
  std::ofstream(game.Path("Morvessan.exe")) << "MZ";
  CurrentDirectoryChange inGame(game.path());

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
    } else if (c.how == CloseBy::EscapeKey) {
      ASSERT_TRUE(PressKey(dialog, "Escape")) << "xdotool failed";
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
                    CloseCase{"CloseBoxWithArguments", CloseBy::CloseBox, {"-v", "1024x768"}},
                    CloseCase{"Escape", CloseBy::EscapeKey, {}}),
    [](const testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

// Started in a game folder, the dialog needs no pointer: the focus is in the
// list, on the size the game has now, Enter presses "Apply", which converts
// the game at that size (fullscreen, as the dialog starts ticked), and Escape
// ends the program.
TEST(ProgramKeyboardTest, EnterConvertsTheGameAtItsCurrentSizeAndEscapeEndsTheProgram) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X server: DISPLAY is unset";
  const std::vector<std::string> offered = ExpectedEntries(SizesReportedByXrandr());
  ASSERT_FALSE(offered.empty()) << "the X server offers no size of at least 800x600";
  const std::string current = offered.back();
  const TargetResolution size{std::stoi(current.substr(0, current.find('x'))),
                              std::stoi(current.substr(current.find('x') + 1))};
  testing_support::ScratchFolder scratch("keyboard");
  ASSERT_FALSE(scratch.path().empty());
  const std::string game = scratch.Path("game/");
  const pid_t maker = StartProcess(MWP_SAMPLE_GAME_PATH, {game});
  ASSERT_GT(maker, 0);
  const int made = WaitForProcess(maker, 120);
  ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0) << "make-sample-game failed";
  std::ofstream(game + "Morvessan.CFG") << "[Options]\r\nScreen Width=" << size.width
                                        << "\r\nScreen Height=" << size.height << "\r\n";
  // What the game's executable becomes, patched here as a run patches it.
  const std::string expected = scratch.Path("expected.exe");
  testing_support::WriteBytes(expected, testing_support::ReadBytes(game + "Morvessan.exe"));
  ASSERT_TRUE(testing_support::PatchExecutableFile(expected, size, true).ok());
  const testing_support::Bytes converted = testing_support::ReadBytes(expected);
  // The run's log goes into the test's folder, never the user's.
  testing_support::EnvironmentChange state("XDG_STATE_HOME", scratch.Path("state").c_str());
  DisplayHandle display = OpenTestDisplay();
  ASSERT_TRUE(display);
  CurrentDirectoryChange inGame(game);

  Child child(StartProcess(MWP_PROGRAM_PATH, {}));
  ASSERT_GT(child.pid(), 0);
  const Window dialog = WaitForDialog(display.get(), child.pid(), child);
  ASSERT_NE(dialog, None) << "the dialog never showed";
  // A press that arrives while the toolkit is still settling may be lost;
  // pressing again is what a user would do, and a second run converts alike.
  bool done = false;
  for (int attempt = 0; attempt < 3 && !done; ++attempt) {
    ASSERT_TRUE(PressKey(dialog, "Return")) << "xdotool failed";
    for (int wait = 0; wait < 150 && !done; ++wait) {
      done = testing_support::ReadBytes(game + "Morvessan.exe") == converted;
      if (!done) child.Ended(0.1);
    }
  }
  EXPECT_TRUE(done) << "the game was not converted at " << current;
  for (int attempt = 0; attempt < 3 && !child.Ended(0); ++attempt) {
    ASSERT_TRUE(PressKey(dialog, "Escape")) << "xdotool failed";
    child.Ended(15);
  }
  ASSERT_TRUE(child.Ended(0)) << "the program is still running";
  ASSERT_TRUE(WIFEXITED(child.status())) << "wait status " << child.status();
  EXPECT_EQ(WEXITSTATUS(child.status()), 255);
}

}  // namespace
}  // namespace mwp
