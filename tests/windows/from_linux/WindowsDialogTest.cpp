// The Windows build of the dialog under Wine, closed by the close box as a
// window manager closes it; the shell sees Windows' exit code -1 as 255.
// scripts/test-windows.sh runs it with the program and Wine's loader in
// MWP_WINDOWS_PROGRAM and MWP_WINE.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include "support/DialogOnScreen.h"

namespace mwp {
namespace {

TEST(WindowsDialogTest, CloseBoxEndsItWithStatusMinusOne) {
  const char* program = std::getenv("MWP_WINDOWS_PROGRAM");
  const char* wine = std::getenv("MWP_WINE");
  if (program == nullptr || wine == nullptr) {
    GTEST_SKIP() << "MWP_WINDOWS_PROGRAM and MWP_WINE are unset; scripts/test-windows.sh sets them";
  }
  if (!HaveDisplay()) GTEST_SKIP() << "no X server: DISPLAY is unset";
  DisplayHandle display = OpenTestDisplay();
  ASSERT_TRUE(display);
  // Started in a game folder: elsewhere it would first ask for the game folder.
  testing_support::ScratchFolder game("windows-dialog");
  ASSERT_FALSE(game.path().empty());
  std::ofstream(game.Path("Morvessan.exe")) << "MZ";
  CurrentDirectoryChange inGame(game.path());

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
