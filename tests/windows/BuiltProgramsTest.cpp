// The built Windows programs as a player meets them, started as child
// processes and driven through the Win32 API: the dialog's title, its list
// filled from DirectDraw, a run with "Apply", and its end; the command line's
// list of modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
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
constexpr DWORD kMinusOne = 0xFFFFFFFF;
// Generous: Wine starts programs slowly on a busy machine.
constexpr DWORD kPatience = 120000;

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kPatience, &length)) {
    return L"(no answer)";
  }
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

struct FoundWindow {
  DWORD processId;
  HWND window;
};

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

struct DialogControls {
  HWND modeList = nullptr;
  HWND fullscreen = nullptr;
  HWND log = nullptr;
  HWND apply = nullptr;
  HWND quit = nullptr;
};

BOOL CALLBACK CollectControl(HWND window, LPARAM context) {
  auto& controls = *reinterpret_cast<DialogControls*>(context);
  std::wstring kind = ClassOf(window);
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

  EXPECT_EQ(EntriesOf(controls.modeList), expected);
  // The list starts on the size that the sample game has now, when it is
  // offered.
  const auto current = std::find(expected.begin(), expected.end(), "800x600");
  const LRESULT currentIndex =
      current == expected.end() ? LB_ERR : static_cast<LRESULT>(current - expected.begin());
  EXPECT_EQ(SendMessageW(controls.modeList, LB_GETCURSEL, 0, 0), currentIndex);
  EXPECT_EQ(SendMessageW(controls.fullscreen, BM_GETCHECK, 0, 0), BST_CHECKED);

  // Picked as a user picks it: the list tells its parent about the new selection.
  const LRESULT last = SendMessageW(controls.modeList, LB_GETCOUNT, 0, 0) - 1;
  ASSERT_NE(SendMessageW(controls.modeList, LB_SETCURSEL, last, 0), LB_ERR);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(controls.modeList), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(controls.modeList));
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(controls.apply, BM_CLICK, 0, 0, SMTO_NORMAL, kPatience, &ignored))
      << "the dialog did not finish the run";

  EXPECT_EQ(windows_test::WithoutCarriageReturns(Utf8(TextOf(controls.log))),
            "Patching resources...\nPatching EXE...\nDone!\n");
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
  std::string wanted;
  for (const std::string& entry : expected) wanted += entry + "\n";
  EXPECT_EQ(windows_test::WithoutCarriageReturns(output), wanted);
}

// Steam's record of its folder pointed at `steamFolder` for the life of the
// object; the value is removed again afterwards (the test's Wine prefix has
// no Steam of its own).
class SteamPathForTest {
 public:
  explicit SteamPathForTest(std::string steamFolder) {
    std::replace(steamFolder.begin(), steamFolder.end(), '\\', '/');  // as Steam writes it
    const std::wstring value = Wide(steamFolder);
    set_ =
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"SteamPath", REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~SteamPathForTest() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"SteamPath"); }
  SteamPathForTest(const SteamPathForTest&) = delete;
  SteamPathForTest& operator=(const SteamPathForTest&) = delete;
  bool set() const { return set_; }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Valve\\Steam";
  bool set_ = false;
};

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The Steam folder that the registry names and a library that its list
// names on another folder, as on a second drive.
TEST_F(ProgramTest, CommandLineListsTheGamesOfTheSteamLibrariesThatTheRegistryNames) {
  const std::string steam = WithBackslashes(scratch_.Path("Steam\\"));
  const std::string library = WithBackslashes(scratch_.Path("SteamLibrary\\"));
  const std::string common = "steamapps\\common\\";
  for (const std::string& folder : {steam, library}) {
    std::filesystem::create_directories(Wide(folder + common));
  }
  const std::string inSteam = MakeGame("Steam/steamapps/common/Morvessan");
  const std::string inLibrary = MakeGame("SteamLibrary/steamapps/common/Morvessan");
  std::string escaped;
  for (char c : library) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  testing_support::WriteText(steam + "steamapps\\libraryfolders.vdf",
                             "\"libraryfolders\"\r\n{\r\n\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"" +
                                 escaped + "\"\r\n\t}\r\n}\r\n");
  SteamPathForTest steamPath(steam);
  ASSERT_TRUE(steamPath.set());

  std::string output;
  ASSERT_EQ(windows_test::RunProgram(BuildFilePath(MWP_CLI_PATH), {L"--list-games"}, L"", &output),
            0)
      << output;
  EXPECT_EQ(windows_test::WithoutCarriageReturns(output),
            steam + common + "Morvessan\\\n" + library + common + "Morvessan\\\n");
  EXPECT_EQ(WithBackslashes(inSteam), steam + common + "Morvessan\\");
  EXPECT_EQ(WithBackslashes(inLibrary), library + common + "Morvessan\\");
}

// Arguments as a player types them in cmd, which hands them on as typed: a
// backslash before the closing quote keeps the quote and joins what follows,
// which the command line says in one sentence, without its usage text; "/?"
// is the help.
TEST_F(ProgramTest, CommandLineReadsArgumentsAsTypedInCmd) {
  const std::wstring cli = BuildFilePath(MWP_CLI_PATH);
  std::string help;
  ASSERT_EQ(windows_test::RunProgram(cli, {L"--help"}, L"", &help), 0) << help;
  ASSERT_EQ(help.rfind("usage: ", 0), 0u) << help;
  const std::string game = WithBackslashes(MakeGame("game"));  // ends in a backslash
  const std::string keptQuote =
      "morvessan-widescreen-cli: a backslash before the closing quote kept the quote in the "
      "argument ";
  const std::string leaveItOut =
      " (and joined to it what followed): leave out the last backslash before the closing quote, "
      "as in \"C:\\Games\\Exit\".\n";
  struct Case {
    std::string typed;
    long long exitCode;
    std::string output;  // without carriage returns
  };
  const Case cases[] = {
      {"--game-dir \"C:\\Games\\Exit\\\" 1280x720", 2,
       keptQuote + "C:\\Games\\Exit\" 1280x720" + leaveItOut},
      {"1280x720 --game-dir \"C:\\Games\\Exit\\\"", 2,
       keptQuote + "C:\\Games\\Exit\"" + leaveItOut},
      {"/?", 0, windows_test::WithoutCarriageReturns(help)},
      // The backslash doubled before the closing quote, as the runtime wants it.
      {"--game-dir \"" + game + "\\\" 1280X720", 0,
       "Patching resources...\nPatching EXE...\nDone!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string output;
    EXPECT_EQ(windows_test::RunTyped(cli, Wide(c.typed), L"", &output), c.exitCode) << output;
    EXPECT_EQ(windows_test::WithoutCarriageReturns(output), c.output);
  }
}

// What Explorer's Properties show of each program, and the manifest that
// Windows reads before it starts it.
TEST_F(ProgramTest, BothProgramsCarryTheirVersionAndAManifestForPlayers) {
  for (const char* path : {MWP_PROGRAM_PATH, MWP_CLI_PATH}) {
    SCOPED_TRACE(path);
    const std::wstring program = BuildFilePath(path);
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    const std::string manifest(bytes, SizeofResource(module, found));
    FreeLibrary(module);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;

    DWORD ignored = 0;
    std::vector<uint8_t> info(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    ASSERT_FALSE(info.empty()) << "no version resource";
    ASSERT_TRUE(
        GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    const auto value = [&](const wchar_t* name) {
      wchar_t* text = nullptr;
      UINT length = 0;
      const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
      if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) {
        return std::string("(none)");
      }
      return Utf8(std::wstring(text, length > 0 ? length - 1 : 0));
    };
    EXPECT_EQ(value(L"ProductName"), "Morvessan Widescreen Patch");
    EXPECT_EQ(value(L"ProductVersion"), MWP_VERSION);
    EXPECT_EQ(value(L"CompanyName"), "Orvantes");
    EXPECT_NE(value(L"FileDescription").find("Morvessan Widescreen Patch"), std::string::npos);
  }
}

BOOL CALLBACK KeepFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
  *reinterpret_cast<std::wstring*>(context) =
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
  return FALSE;
}

// How many distinct colours a drawing of `icon` at `size` pixels has: one for
// an icon that draws nothing, or an empty square.
size_t ColoursDrawn(HICON icon, int size) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> colours(pixels, pixels + size * size);
  std::sort(colours.begin(), colours.end());
  const size_t distinct =
      static_cast<size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return distinct;
}

#pragma pack(push, 2)
// An entry of an icon group resource, as the resource compiler writes it.
struct IconGroupEntry {
  BYTE width;  // 0 for 256
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Explorer and the task bar show the first icon group of the program: the
// tool's own icon, at each size that they pick from, each a picture that
// Windows can draw.
TEST_F(ProgramTest, TheDialogCarriesTheToolsIconAtTheSizesWindowsShows) {
  const std::wstring program = BuildFilePath(MWP_PROGRAM_PATH);
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  std::wstring first;
  const LPCWSTR groupIcon = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON
  const LPCWSTR iconImage = MAKEINTRESOURCEW(3);   // RT_ICON
  EnumResourceNamesW(module, groupIcon, KeepFirstName, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(Utf8(first), "AAAA");

  HRSRC group = FindResourceW(module, L"AAAA", groupIcon);
  ASSERT_NE(group, nullptr) << "no icon group AAAA";
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
  const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
  ASSERT_EQ(SizeofResource(module, group), 6 + count * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, directory + 6 + i * sizeof(IconGroupEntry), sizeof(entry));
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(size);
    SCOPED_TRACE(size);
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), iconImage);
    ASSERT_NE(image, nullptr);
    auto* bytes = static_cast<BYTE*>(LockResource(LoadResource(module, image)));
    HICON icon = CreateIconFromResourceEx(bytes, SizeofResource(module, image), TRUE, 0x00030000,
                                          size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "Windows cannot read the picture";
    // The drawing has a dark frame, a blue screen and white arrows.
    EXPECT_GE(ColoursDrawn(icon, size), 3u);
    DestroyIcon(icon);
  }
  FreeLibrary(module);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

// A player undoes the patch by double-clicking the .cmd in the game folder:
// cmd runs it there, the command line puts the files back, and it ends.
TEST_F(ProgramTest, TheRestoreCommandFilePutsAPatchedFolderBack) {
  const std::string game = MakeGame("game");
  const auto gameFiles = [&] {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Wide(game))) {
      const std::string path = Utf8(entry.path().wstring());
      if (entry.is_regular_file() && path.find("Backup") == std::string::npos) {
        files[path] = testing_support::ReadBytes(path);
      }
    }
    return files;
  };
  const auto original = gameFiles();
  // As the zip puts them: beside Morvessan.exe, with Windows' line ends.
  std::string script;
  for (char c : testing_support::ReadText(MWP_RESTORE_SCRIPT_PATH)) {
    if (c == '\n') script += '\r';
    script += c;
  }
  const std::string scriptPath = game + "Restore original game files.cmd";
  const std::string cliPath = game + "morvessan-widescreen-cli.exe";
  testing_support::WriteText(scriptPath, script);
  std::filesystem::copy_file(BuildFilePath(MWP_CLI_PATH), Wide(cliPath));
  std::string output;
  ASSERT_EQ(windows_test::RunProgram(Wide(cliPath), {L"1280x720"}, Wide(game), &output), 0)
      << output;
  ASSERT_NE(gameFiles(), original);

  ASSERT_EQ(windows_test::RunProgram(L"C:\\windows\\system32\\cmd.exe", {L"/c", Wide(scriptPath)},
                                     L"C:\\", &output),
            0)
      << output;

  EXPECT_NE(output.find("Done!"), std::string::npos) << output;
  auto after = gameFiles();
  after.erase(scriptPath);
  after.erase(cliPath);
  EXPECT_TRUE(after == original);
}

}  // namespace
}  // namespace mwp
