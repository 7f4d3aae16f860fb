// The built program as the user meets it: started on the X server in DISPLAY,
// closed once with "Quit" and once with the title bar's close box, which is
// the window manager's WM_DELETE_WINDOW message.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <wx/button.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/MorvessanWidescreenPatchDialog.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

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

}  // namespace
}  // namespace mwp
