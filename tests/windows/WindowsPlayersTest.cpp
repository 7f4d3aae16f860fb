// What Windows players meet and no other system has: a game file that another
// program holds open, a folder that only an administrator may change, a folder
// named with a trailing blank.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SampleGame.h"
#include "WindowsTestSupport.h"
#include "patch/GameFiles.h"
#include "patch/PatchRun.h"
#include "patch/RestoreRun.h"
#include "patch/RunChecks.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"
#include "platform/FolderLock.h"
#include "platform/ProtectedFolders.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::RecordingReporter;
using testing_support::ScratchFolder;
using testing_support::WriteText;
using windows_test::Wide;

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Wide(folder))) {
    if (entry.is_regular_file()) {
      files[windows_test::Utf8(entry.path().wstring())] =
          ReadBytes(windows_test::Utf8(entry.path().wstring()));
    }
  }
  return files;
}

bool Patch(const std::string& game, RecordingReporter& reporter) {
  PatchRequest request;
  request.gameFolder = game;
  request.size = TargetResolution{1280, 720};
  return RunPatch(request, reporter);
}

// The run (or the undo) was refused with `message`, the only one shown, and
// the game folder is as it was.
void ExpectRefusedAndUnchanged(bool done, const RecordingReporter& reporter,
                               const std::string& message, const std::string& game,
                               const std::map<std::string, std::vector<uint8_t>>& before) {
  EXPECT_FALSE(done);
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_EQ(reporter.messages[0], message);
  EXPECT_EQ(Snapshot(game), before);
}

// The game running holds its executable open. Whether it shares the file
// with nobody or with every kind of access, the run changes nothing and says
// what to do; the undo says it in its own words.
TEST(WindowsPlayersTest, AnExecutableInUseChangesNothingAndSaysSo) {
  const struct {
    const char* name;
    DWORD share;
    bool undo;
  } cases[] = {{"a run, shared with nobody", 0, false},
               {"a run, shared for everything",
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
               {"an undo", FILE_SHARE_READ, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder("in-use");
    const std::string game = folder.Path("game\\");
    ASSERT_TRUE(MakeSampleGame(game, false).ok());
    RecordingReporter first;
    ASSERT_TRUE(Patch(game, first));
    const auto before = Snapshot(game);
    HANDLE held = CreateFileW(Wide(game + kExecutableName).c_str(), GENERIC_READ, c.share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    RecordingReporter reporter;
    const bool done = c.undo ? RunRestore(game, reporter) : Patch(game, reporter);
    CloseHandle(held);

    ExpectRefusedAndUnchanged(
        done, reporter,
        std::string("Error! Morvessan.exe is in use by another program. Close the game and ") +
            (c.undo ? "run the undo again" : "press Apply again") + ". Nothing was changed.",
        game, before);
  }
}

// The running game holds its executable through an image mapping alone, its
// handles closed: the run finds it, says it is in use and changes nothing,
// and makes no other name of the file, which could outlive the check while
// the game runs on.
TEST(WindowsPlayersTest, ARunningGameIsInUseAndNothingChanges) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    ScratchFolder folder("mapped");
    const std::string game = folder.Path("game\\");
    ASSERT_TRUE(MakeSampleGame(game, false).ok());
    const std::string exe = game + kExecutableName;
    if (readOnly) ASSERT_TRUE(SetReadOnlyMark(exe, true).ok());
    const auto before = Snapshot(game);
    HANDLE file = CreateFileW(Wide(exe).c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr) << GetLastError();
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    CloseHandle(mapping);
    CloseHandle(file);

    RecordingReporter reporter;
    const bool done = Patch(game, reporter);
    ExpectRefusedAndUnchanged(done, reporter,
                              "Error! Morvessan.exe is in use by another program. Close the "
                              "game and press Apply again. Nothing was changed.",
                              game, before);
    UnmapViewOfFile(view);
    if (readOnly) {
      EXPECT_NE(GetFileAttributesW(Wide(exe).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
      ASSERT_TRUE(SetReadOnlyMark(exe, false).ok());
    }
  }
}

// The record of the backups is rewritten by a rename too, when a run has
// something to add to it: a program that holds it open stops the run first.
TEST(WindowsPlayersTest, ABackupRecordHeldOpenIsInUseAndNothingChanges) {
  ScratchFolder folder("record-in-use");
  const std::string game = folder.Path("game\\");
  ASSERT_TRUE(MakeSampleGame(game, false).ok());
  RecordingReporter first;
  ASSERT_TRUE(Patch(game, first));
  // A backup that the record does not list, as an earlier release left it:
  // the next run adds it to the record.
  const std::string record = game + "Backup\\" + kBackupRecordName;
  const std::string forgotten = std::string(" ") + kHudLayoutText + "\n";
  std::string text;
  std::istringstream lines(ReadText(record));
  for (std::string line; std::getline(lines, line);) {
    line += "\n";
    if (line.size() < forgotten.size() ||
        line.compare(line.size() - forgotten.size(), forgotten.size(), forgotten) != 0) {
      text += line;
    }
  }
  ASSERT_NE(text, ReadText(record));
  WriteText(record, text);
  const auto before = Snapshot(game);
  HANDLE held = CreateFileW(Wide(record).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  RecordingReporter reporter;
  const bool done = Patch(game, reporter);
  CloseHandle(held);

  ExpectRefusedAndUnchanged(done, reporter,
                            "Error! Backup\\Backup record.txt is in use by another program. "
                            "Close the game and press Apply again. Nothing was changed.",
                            game, before);
  RecordingReporter again;
  EXPECT_TRUE(Patch(game, again)) << again.messages.front();
}

// Game files copied from a disc are read-only. They are replaced all the
// same, as an ordinary user outside Program Files, and keep their marks, all
// but the configuration, which the game must be able to write; the undo puts
// the game's own files back with their marks.
TEST(WindowsPlayersTest, ReadOnlyFilesFromADiscAreConvertedAndRestoredWithTheirMarks) {
  ScratchFolder folder("read-only");
  const std::string game = folder.Path("game\\");
  ASSERT_TRUE(MakeSampleGame(game, false).ok());
  const std::string readOnly[] = {game + kExecutableName, game + kConfigName,
                                  game + kBackgroundFolder + kBackgroundNames[0]};
  std::map<std::string, std::vector<uint8_t>> own;
  for (const std::string& path : readOnly) {
    own[path] = ReadBytes(path);
    ASSERT_TRUE(SetReadOnlyMark(path, true).ok());
  }
  const auto marked = [](const std::string& path) {
    return (GetFileAttributesW(Wide(path).c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
  };

  RecordingReporter patched;
  ASSERT_TRUE(Patch(game, patched)) << patched.messages.front();
  EXPECT_EQ(patched.logs.back(), "Done!\n");
  for (const std::string& path : readOnly) {
    EXPECT_EQ(marked(path), path != game + kConfigName) << path;
    EXPECT_NE(ReadBytes(path), own.at(path)) << path;
  }

  RecordingReporter restored;
  ASSERT_TRUE(RunRestore(game, restored)) << restored.messages.front();
  for (const std::string& path : readOnly) {
    EXPECT_TRUE(marked(path)) << path;
    EXPECT_EQ(ReadBytes(path), own.at(path)) << path;
    ASSERT_TRUE(SetReadOnlyMark(path, false).ok());
  }
}

// Access denied gets Windows' reason once, its full stop not doubled, and the
// way out of a protected folder.
TEST(WindowsPlayersTest, AccessDeniedSaysHowToGetPastIt) {
  const Status denied = Status::Error(StatusKind::kDenied,
                                      "Can't write C:\\Program Files (x86)\\Morvessan\\"
                                      "Morvessan.exe: Access denied.",
                                      "Access denied.");
  EXPECT_EQ(RefusalMessage(denied),
            "Error! Can't write C:\\Program Files (x86)\\Morvessan\\Morvessan.exe: Access "
            "denied. Run the tool as administrator, or install the game outside Program Files. "
            "Nothing was changed.");
}

// Windows itself drops the trailing blanks and dots of a name; the tool reads
// a folder given so as Windows does.
TEST(WindowsPlayersTest, AFolderNamedWithATrailingBlankIsTheFolder) {
  ScratchFolder folder("blank");
  const std::string game = folder.Path("game");
  ASSERT_TRUE(MakeDirs(game).ok());
  std::string full = SystemFullPath(game + " ");
  for (char& c : full) c = c == '/' ? '\\' : c;
  std::string expected = SystemFullPath(game);
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(full, expected);
  FolderLock lock;
  bool busy = true;
  Status status = lock.TryAcquire(WithTrailingSeparator(SystemFullPath(game + " ")), busy);
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_FALSE(busy);
}

// Removes a game folder made under Program Files and the folder of Windows'
// copy of its configuration, when the test ends however it ends.
struct GameUnderProgramFiles {
  std::string game, store;
  ~GameUnderProgramFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(Wide(game), ignored);
    std::filesystem::remove_all(Wide(FolderOf(store)), ignored);
  }
};

// A game installed under Program Files, whose configuration Windows keeps
// in the player's VirtualStore: the copy that the game reads gets the size,
// is saved and recorded like the game's files, and comes back on an undo.
TEST(WindowsPlayersTest, WindowsCopyOfTheConfigurationIsUpdatedSavedAndPutBack) {
  const std::string game =
      "C:\\Program Files (x86)\\Morvessan test " + std::to_string(GetCurrentProcessId()) + "\\";
  const char* localAppData = std::getenv("LOCALAPPDATA");
  ASSERT_NE(localAppData, nullptr);
  const std::string store =
      std::string(localAppData) + "\\VirtualStore" + game.substr(2) + kConfigName;
  ASSERT_EQ(VirtualStorePath(game + kConfigName), store);
  const GameUnderProgramFiles cleanup{game, store};
  ASSERT_TRUE(MakeSampleGame(game, false).ok());
  ASSERT_TRUE(MakeDirs(FolderOf(store)).ok());
  const std::string own = "[Options]\r\nScreen Width=800\r\nScreen Height=600\r\nGamma=5\r\n";
  WriteText(store, own);

  RecordingReporter patched;
  ASSERT_TRUE(Patch(game, patched)) << patched.messages.front();

  EXPECT_EQ(ReadText(store), "[Options]\r\nScreen Width=1280\r\nScreen Height=720\r\nGamma=5\r\n");
  EXPECT_EQ(ReadText(game + "Backup\\VirtualStore Morvessan.CFG"), own);
  EXPECT_NE(ReadText(game + "Backup\\Backup record.txt").find("  VirtualStore Morvessan.CFG\n"),
            std::string::npos);
  bool logged = false;
  for (const std::string& line : patched.logs) {
    logged = logged || line.find("Windows' copy of the configuration too: " + store) == 0 ||
             line.find(store) != std::string::npos;
  }
  EXPECT_TRUE(logged);

  RecordingReporter restored;
  ASSERT_TRUE(RunRestore(game, restored)) << restored.messages.front();
  EXPECT_EQ(ReadText(store), own);

  // A profile cleaned since: the copy's folder has gone. Neither a run nor an
  // undo is stopped by it, each says so, and nothing is made there.
  std::filesystem::remove_all(Wide(FolderOf(store)));
  const std::string gone = "Windows' copy of the configuration, " + store + ", is gone";
  for (bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "undo" : "run");
    RecordingReporter reporter;
    ASSERT_TRUE(undo ? RunRestore(game, reporter) : Patch(game, reporter))
        << reporter.messages.front();
    int said = 0;
    for (const std::string& line : reporter.logs) said += line.find(gone) == 0 ? 1 : 0;
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(std::filesystem::exists(Wide(FolderOf(store))));
  }
}

// Windows makes its copy at the game's first write, often after the tool's
// first run: the copy then holds the tool's size. It is never saved as the
// game's own, and the undo gives it the size of the game folder's backup.
TEST(WindowsPlayersTest, AWindowsCopyMadeAfterTheFirstRunGetsTheGamesOwnSizeFromTheUndo) {
  const std::string game = "C:\\Program Files (x86)\\Morvessan later copy " +
                           std::to_string(GetCurrentProcessId()) + "\\";
  const std::string store = VirtualStorePath(game + kConfigName);
  ASSERT_FALSE(store.empty());
  const GameUnderProgramFiles cleanup{game, store};
  ASSERT_TRUE(MakeSampleGame(game, false).ok());
  const std::string own = ReadText(game + kConfigName);

  RecordingReporter first;
  ASSERT_TRUE(Patch(game, first)) << first.messages.front();
  ASSERT_TRUE(MakeDirs(FolderOf(store)).ok());
  WriteText(store, ReadText(game + kConfigName) + "Gamma=5\r\n");
  RecordingReporter second;
  ASSERT_TRUE(Patch(game, second)) << second.messages.front();

  EXPECT_FALSE(std::filesystem::exists(Wide(game + "Backup\\VirtualStore Morvessan.CFG")));
  EXPECT_NE(ReadText(store).find("Screen Width=1280"), std::string::npos) << ReadText(store);
  RecordingReporter restored;
  ASSERT_TRUE(RunRestore(game, restored)) << restored.messages.front();
  EXPECT_EQ(ReadText(game + kConfigName), own);
  EXPECT_EQ(ReadText(store), own + "Gamma=5\r\n");
}

// A second drive letter for C:\, as `subst Y: C:\` makes one: one that the
// system has already (Wine has no working subst; scripts/test-windows.sh gives
// its prefix a drive Y: on C:'s folder), or else one defined for the test.
class SecondDriveForC {
 public:
  SecondDriveForC() {
    for (char letter = 'D'; letter <= 'Y' && root_.empty(); ++letter) {
      if (IsRootOfC(letter)) root_ = std::string(1, letter) + ":\\";
    }
    const DWORD used = GetLogicalDrives();
    for (char letter = 'Y'; letter >= 'D' && root_.empty(); --letter) {
      if ((used & (1u << (letter - 'A'))) != 0) continue;
      device_ = {static_cast<wchar_t>(letter), L':'};
      if (DefineDosDeviceW(0, device_.c_str(), L"C:\\") && IsRootOfC(letter)) {
        root_ = std::string(1, letter) + ":\\";
      }
      break;
    }
  }
  ~SecondDriveForC() {
    if (!device_.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, device_.c_str(), nullptr);
  }
  SecondDriveForC(const SecondDriveForC&) = delete;
  SecondDriveForC& operator=(const SecondDriveForC&) = delete;

  // "Y:\", or "" when there is none.
  const std::string& root() const { return root_; }

 private:
  static bool IsRootOfC(char letter) {
    bool same = false;
    return IsSameFile(std::string(1, letter) + ":\\", "C:\\", same).ok() && same;
  }

  std::string root_;
  std::wstring device_;  // the drive defined here, to remove again
};

// However the game folder is named, Windows keeps one copy of its
// configuration: every run and undo updates and restores that copy, and no
// other appears anywhere in the VirtualStore.
TEST(WindowsPlayersTest, EverySpellingOfTheFolderUsesTheOneWindowsCopy) {
  const std::string name = "Morvessan spellings " + std::to_string(GetCurrentProcessId());
  const std::string game = "C:\\Program Files (x86)\\" + name + "\\";
  const char* localAppData = std::getenv("LOCALAPPDATA");
  ASSERT_NE(localAppData, nullptr);
  const std::string virtualStore = std::string(localAppData) + "\\VirtualStore";
  const std::string store = virtualStore + game.substr(2) + kConfigName;
  const GameUnderProgramFiles cleanup{game, store};
  ASSERT_TRUE(MakeSampleGame(game, false).ok());
  ASSERT_TRUE(MakeDirs(FolderOf(store)).ok());
  const std::string own = "[Options]\r\nScreen Width=800\r\nScreen Height=600\r\nGamma=5\r\n";
  WriteText(store, own);
  const SecondDriveForC drive;
  ASSERT_NE(drive.root(), "") << "no second drive letter for C:\\";

  std::vector<std::string> spellings = {"\\\\?\\" + game, drive.root() + game.substr(3)};
  const std::string onTheRootDrive = windows_test::OnWinesRootDrive(game);
  if (!onTheRootDrive.empty()) spellings.push_back(onTheRootDrive);
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(VirtualStorePath(spelling + kConfigName), store);
    RecordingReporter patched;
    ASSERT_TRUE(Patch(spelling, patched)) << patched.messages.front();
    EXPECT_EQ(ReadText(store),
              "[Options]\r\nScreen Width=1280\r\nScreen Height=720\r\nGamma=5\r\n");
    RecordingReporter restored;
    ASSERT_TRUE(RunRestore(spelling, restored)) << restored.messages.front();
    EXPECT_EQ(ReadText(store), own);
  }

  // Other tests' folders there may go while they are listed: then again.
  std::vector<std::string> copies;
  std::error_code error = std::make_error_code(std::errc::interrupted);
  for (int attempt = 0; attempt < 5 && error; ++attempt) {
    copies.clear();
    std::filesystem::recursive_directory_iterator entry(Wide(virtualStore), error);
    const std::filesystem::recursive_directory_iterator end;
    for (; !error && entry != end; entry.increment(error)) {
      const std::string path = windows_test::Utf8(entry->path().wstring());
      if (path.find(name) != std::string::npos && entry->is_regular_file()) copies.push_back(path);
    }
  }
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(copies, std::vector<std::string>{store});
}

}  // namespace
}  // namespace mwp
