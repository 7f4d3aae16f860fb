// The built Windows programs as a player meets them, started as child
// processes and driven through the Win32 API: the dialog's title, its list
// filled from DirectDraw, a run with "Apply", and its end; the command line's
// list of modes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using windows_test::BuildFilePath;
using windows_test::ChildProcess;
using windows_test::Utf8;
using windows_test::Wide;

constexpr wchar_t kTitle[] = L"Morvessan Widescreen Patch by Orvantes";
// The exit code -1 as Windows reports it, in an unsigned 32-bit number.
constexpr DWORD kMinusOne = 0xFFFFFFFF;
// Generous: Wine starts programs slowly on a busy machine.
constexpr DWORD kPatience = 120000;

// Asks by message, since GetWindowText does not fetch the text of a control in another process.
// Each message has a time limit, so a program that hangs fails the test instead of blocking it.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kPatience, &length)) {
    return L"(no answer)";
  }
  // The length leaves out the closing NUL, but WM_GETTEXT counts it in the buffer's size. For
  // "Quit" the length is 4, the buffer 5 and copied 4, so the resize drops the NUL. If the second
  // message goes unanswered, copied stays 0 and the text is empty.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, kPatience, &copied);
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// Carries the process id into the window enumeration and the match out of it; window stays null if
// none fits.
struct FoundWindow {
  DWORD processId;
  HWND window;
};

// TRUE goes on to the next window and FALSE ends the search. The process id keeps out a window
// with the same title from another running copy, and the title keeps out other windows of the same
// program.
BOOL CALLBACK FindDialogOf(HWND window, LPARAM context) {
  auto& found = *reinterpret_cast<FoundWindow*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != found.processId || !IsWindowVisible(window)) return TRUE;
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (std::wstring(title) != kTitle) return TRUE;
  found.window = window;
  return FALSE;
}

// The program's dialog once it is on the screen, or null.
HWND WaitForDialog(ChildProcess& child) {
  const ULONGLONG deadline = GetTickCount64() + kPatience;
  DWORD code = 0;
  while (GetTickCount64() < deadline && !child.Wait(0, code)) {
    FoundWindow found{child.id(), nullptr};
    EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
    if (found.window != nullptr) return found.window;
    Sleep(100);
  }
  return nullptr;
}

// A control that was not found stays null, so a test must check the ones it uses before it sends
// them messages.
struct DialogControls {
  HWND modeList = nullptr;
  HWND fullscreen = nullptr;
  HWND log = nullptr;
  HWND apply = nullptr;
  HWND quit = nullptr;
};

// Sorts each child window by its class, and buttons by their label too. The label must match
// exactly, so a button renamed in the dialog is no longer found.
BOOL CALLBACK CollectControl(HWND window, LPARAM context) {
  auto& controls = *reinterpret_cast<DialogControls*>(context);
  std::wstring kind = ClassOf(window);
  // Class names are compared in lower case because their spelling varies, as in "ListBox". The
  // search for "edit" within the name takes in rich edit classes such as "RichEdit20W" as well as
  // the plain one.
  for (wchar_t& c : kind) c = static_cast<wchar_t>(towlower(c));
  if (kind == L"listbox") {
    controls.modeList = window;
  } else if (kind.find(L"edit") != std::wstring::npos) {
    controls.log = window;
  } else if (kind == L"button") {
    const std::wstring label = TextOf(window);
    if (label == L"Apply") controls.apply = window;
    if (label == L"Quit") controls.quit = window;
    if (label == L"Fullscreen mode") controls.fullscreen = window;
  }
  return TRUE;
}

// Windows carries these list box messages and their text between processes, so a buffer of the
// test's own will do. If the count fails it is LB_ERR, which is -1, and the result is empty.
std::vector<std::string> EntriesOf(HWND list) {
  std::vector<std::string> entries;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    std::wstring entry(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(static_cast<size_t>(length));
    entries.push_back(Utf8(entry));
  }
  return entries;
}

// What the title bar's close box sends.
void ClickCloseBox(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

class ProgramTest : public ::testing::Test {
 protected:
  // A sample game folder; its path with a trailing "/". The sample maker
  // takes its folder in the ANSI code page, so it writes under a plain name
  // first.
  std::string MakeGame(const std::string& name) {
    const std::string made = scratch_.Path("sample");
    EXPECT_EQ(windows_test::RunProgram(BuildFilePath(MWP_SAMPLE_GAME_PATH), {Wide(made)}, L""), 0);
    const std::string game = scratch_.Path(name);
    std::filesystem::rename(std::filesystem::u8path(made), std::filesystem::u8path(game));
    return game + "/";
  }

  testing_support::ScratchFolder scratch_;
};

TEST_F(ProgramTest, DialogListsDirectDrawsModesAppliesTheChosenOneAndEndsWithMinusOne) {
  bool available = false;
  const std::vector<std::string> expected = windows_test::ExpectedModeEntries(available);
  ASSERT_TRUE(available) << "DirectDraw could not be asked";
  ASSERT_FALSE(expected.empty()) << "the display offers no 16-bit mode of at least 800x600";
  const std::string game = MakeGame("Morvessan Édition");

  ChildProcess program(BuildFilePath(MWP_PROGRAM_PATH), {}, Wide(game));
  ASSERT_TRUE(program.started());
  const HWND dialog = WaitForDialog(program);
  ASSERT_NE(dialog, nullptr) << "no window titled \"" << Utf8(kTitle) << "\" appeared";
  DialogControls controls;
  EnumChildWindows(dialog, CollectControl, reinterpret_cast<LPARAM>(&controls));
  ASSERT_NE(controls.modeList, nullptr);
  ASSERT_NE(controls.log, nullptr);
  ASSERT_NE(controls.apply, nullptr);
  ASSERT_NE(controls.fullscreen, nullptr);

  // The order counts as well as the entries, since the last one is picked below by its position.
  EXPECT_EQ(EntriesOf(controls.modeList), expected);
  // LB_ERR here means that nothing is selected when the dialog opens.
  EXPECT_EQ(SendMessageW(controls.modeList, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(controls.fullscreen, BM_GETCHECK, 0, 0), BST_CHECKED);

  // Picked as a user picks it: the list tells its parent about the new selection.
  const LRESULT last = SendMessageW(controls.modeList, LB_GETCOUNT, 0, 0) - 1;
  ASSERT_NE(SendMessageW(controls.modeList, LB_SETCURSEL, last, 0), LB_ERR);
  // LB_SETCURSEL does not notify the parent, so the test sends the notice itself: control id in
  // the low word, LBN_SELCHANGE in the high word, and the list's handle. It is sent before "Apply"
  // so that the dialog knows the choice by then.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(controls.modeList), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(controls.modeList));
  DWORD_PTR ignored = 0;
  // A sent click returns only when the button's handler has, so the log and the configuration file
  // can be read straight after it.
  ASSERT_TRUE(SendMessageTimeoutW(controls.apply, BM_CLICK, 0, 0, SMTO_NORMAL, kPatience, &ignored))
      << "the dialog did not finish the run";

  EXPECT_EQ(windows_test::WithoutCarriageReturns(Utf8(TextOf(controls.log))),
            "Patching resources...\nPatching EXE...\nDone!\n");
  // The last expected entry matches the last index chosen above, because the two lists were found
  // equal. Its width is what stands before the "x": "1024x768" gives 1024. A missing key reads as
  // -1 and fails.
  const std::string chosen = expected.back();
  const std::wstring config = Wide(game + "Morvessan.CFG");
  EXPECT_EQ(
      static_cast<int>(GetPrivateProfileIntW(L"Options", L"Screen Width", -1, config.c_str())),
      std::stoi(chosen.substr(0, chosen.find('x'))));

  ClickCloseBox(dialog);
  DWORD code = 0;
  ASSERT_TRUE(program.Wait(kPatience, code)) << "the close box did not end the program";
  EXPECT_EQ(code, kMinusOne);
}

TEST_F(ProgramTest, QuitEndsTheProgramAsTheCloseBoxDoes) {
  const std::string game = MakeGame("game");
  ChildProcess program(BuildFilePath(MWP_PROGRAM_PATH), {}, Wide(game));
  ASSERT_TRUE(program.started());
  const HWND dialog = WaitForDialog(program);
  ASSERT_NE(dialog, nullptr);
  DialogControls controls;
  EnumChildWindows(dialog, CollectControl, reinterpret_cast<LPARAM>(&controls));
  ASSERT_NE(controls.quit, nullptr);

  // Posted for the same reason as the close box: the click may end the program before it could
  // answer.
  PostMessageW(controls.quit, BM_CLICK, 0, 0);
  DWORD code = 0;
  ASSERT_TRUE(program.Wait(kPatience, code)) << "\"Quit\" did not end the program";
  EXPECT_EQ(code, kMinusOne);
}

TEST_F(ProgramTest, CommandLineListsTheModesThatDirectDrawReports) {
  bool available = false;
  const std::vector<std::string> expected = windows_test::ExpectedModeEntries(available);
  ASSERT_TRUE(available) << "DirectDraw could not be asked";

  std::string output;
  ASSERT_EQ(windows_test::RunProgram(BuildFilePath(MWP_CLI_PATH), {L"--list-modes"}, L"", &output),
            0)
      << output;
  // One mode on each line, in DirectDraw's order, with nothing before or after the list.
  std::string wanted;
  for (const std::string& entry : expected) wanted += entry + "\n";
  EXPECT_EQ(windows_test::WithoutCarriageReturns(output), wanted);
}

}  // namespace
}  // namespace mwp
