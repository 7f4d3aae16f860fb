// Faults injected into whole runs of the command-line tool: a disk that fills
// up part-way, read-only folders, folders in place of files, truncated files
// and a deleted backup. Each run must fail with a message that names the file,
// leave the backups as the game's own files, and a run after the fault is
// mended must give exactly the files of a clean run.

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "support/GameFolderFixture.h"

namespace mwp::cli_test {
namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

const std::string kBackgrounds = "data/Cache/Resources/Main Menu/Painted Backgrounds/";
const std::string kTop =
    "data/Cache/Resources/Interface/HUD Pieces/Text Window/HUD Text Window Top.frm16";

class FaultTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    game_ = MakeGame("game");
    original_ = Snapshot(game_);
  }

  CommandResult Patch(const std::string& prefix = "", const std::string& user = "") {
    std::string cli = "--game-dir " + Quote(game_) + " 1280x720";
    if (prefix.empty()) return Cli(cli, user);
    return RunCommand(prefix + " " + Quote(MWP_CLI_PATH) + " " + cli);
  }

  // Every file in Backup/ is the game's own file of that name (or the record
  // of them), and no temporary file is left behind anywhere.
  void ExpectBackupsIntact() {
    for (const auto& [name, bytes] : Snapshot(game_ + "Backup")) {
      if (name == "Backup record.txt") continue;
      bool found = false;
      for (const auto& [path, originalBytes] : original_) {
        if (path.size() >= name.size() + 1 &&
            path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0) {
          EXPECT_EQ(bytes, originalBytes) << "Backup/" << name;
          found = true;
        } else if (path == name) {
          EXPECT_EQ(bytes, originalBytes) << "Backup/" << name;
          found = true;
        }
      }
      EXPECT_TRUE(found) << "unexpected file Backup/" << name;
    }
    for (const auto& [path, bytes] : Snapshot(game_)) {
      EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
    }
  }

  // After the fault is mended, a run gives the files of a clean run.
  void ExpectMendedRunIsClean() {
    CommandResult run = Patch();
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string clean = MakeGame("clean");
    ASSERT_EQ(Cli("--game-dir " + Quote(clean) + " 1280x720").exitStatus, 0);
    EXPECT_TRUE(Snapshot(game_) == Snapshot(clean));
  }

  void ExpectFailure(const CommandResult& run, const std::string& message) {
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out.find("Done!"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }

  // The command line for Patch's `prefix` that makes the `occurrence`th call
  // of `function` on `path` (or below it) end as `action` says: an errno, or
  // KILL.
  static std::string Injected(const std::string& function, const std::string& action,
                              const std::string& path, int occurrence = 1) {
    return "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 MWP_FAULT_FUNCTION=" + function +
           " MWP_FAULT_ACTION=" + action + " MWP_FAULT_OCCURRENCE=" + std::to_string(occurrence) +
           " MWP_FAULT_PATH_PREFIX=" + Quote(path) +
           " LD_PRELOAD=" + Quote(MWP_FAULT_INJECTOR_PATH);
  }

  void RunAsNobody() { ASSERT_EQ(RunCommand("chown -R nobody " + Quote(root_)).exitStatus, 0); }
  bool Root() const { return geteuid() == 0; }

  std::string game_;
  Files original_;
};

// The shell ignores the signal of an exceeded file size limit, so that the
// write fails with "File too large" as on a full disk. sh counts in 512-byte blocks.
std::string FileSizeLimit(long bytes) {
  return "trap '' XFSZ; ulimit -f " + std::to_string(bytes / 512) + ";";
}

// On a file system without hard links, where the executable's backup is a
// copy of it (its first link refused as FAT refuses it).
TEST_F(FaultTest, DiskFullWhileBackingUpTheExecutable) {
  CommandResult run = Patch(FileSizeLimit(1 << 20) + Injected("link", "EPERM", game_));

  ExpectFailure(run, "Can't write " + game_ + "Backup/Morvessan.exe: File too large");
  EXPECT_FALSE(Snapshot(game_ + "Backup").count("Morvessan.exe"));
  EXPECT_EQ(Snapshot(game_).size(), original_.size()) << "only the empty backup folder is new";
  ExpectBackupsIntact();
  ExpectMendedRunIsClean();
}

TEST_F(FaultTest, DiskFullWhileRestoringTheExecutable) {
  // At another size than the run below, so that it has a new executable to
  // write (a run at the same size leaves a file that holds its content).
  ASSERT_EQ(Cli("--game-dir " + Quote(game_) + " 1024x768").exitStatus, 0);

  CommandResult run = Patch(FileSizeLimit(1 << 20));

  ExpectFailure(run, "Can't write " + game_ + "Morvessan.exe: File too large");
  ExpectBackupsIntact();
  ExpectMendedRunIsClean();
}

TEST_F(FaultTest, ReadOnlyGameFolder) {
  if (!Root()) GTEST_SKIP() << "needs root to run the tool as another user";
  RunAsNobody();
  ASSERT_EQ(chmod(game_.c_str(), 0555), 0);

  CommandResult run = Patch("", "nobody");

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "Error! Can't create directory: " + game_ +
                         "Backup/ (Permission denied). Nothing was changed.\n");
  ASSERT_EQ(chmod(game_.c_str(), 0755), 0);
  EXPECT_TRUE(Snapshot(game_) == original_);
  ExpectMendedRunIsClean();
}

// A backup folder that can't take the backups still to be made is found
// before anything is written.
// A replaced file keeps its mode; where the system won't give it, the run
// fails rather than leave files that only their owner can read.
TEST_F(FaultTest, ReplacedFilesKeepTheirModeOrTheRunFails) {
  const std::string exe = game_ + "Morvessan.exe";
  const std::string top = game_ + kTop;
  ASSERT_EQ(chmod(exe.c_str(), 0751), 0);
  ASSERT_EQ(chmod(top.c_str(), 0640), 0);
  auto mode = [](const std::string& path) {
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };

  CommandResult failed = Patch("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
                               Quote(MWP_FAILING_FCHMOD_PATH));
  ExpectFailure(failed, "Can't give the mode of the file it replaces to ");
  EXPECT_NE(failed.err.find("Nothing was changed."), std::string::npos) << failed.err;
  EXPECT_TRUE(Snapshot(game_) == original_);

  ASSERT_EQ(Patch().exitStatus, 0);
  EXPECT_EQ(mode(exe), 0751u);
  EXPECT_EQ(mode(top), 0640u);
}

// A disk that can't take the game folder's files is found at the one wait
// for the disk, the file named by what it was to become rather than by its
// temporary name, and the run changes nothing: the backups it made go again.
TEST_F(FaultTest, AFailedFlushIsNamedByItsGameFileAndChangesNothing) {
  // The files finished together, backups and game files, are flushed with one
  // syncfs, made on whichever of them comes first.
  CommandResult failed = Patch(Injected("syncfs", "EIO", game_));
  ExpectFailure(failed, "Can't write " + game_);
  EXPECT_EQ(failed.err.find("mwp-tmp"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("Nothing was changed."), std::string::npos) << failed.err;
  EXPECT_TRUE(Snapshot(game_) == original_);
}

TEST_F(FaultTest, ReadOnlyBackupFolderWithBackupsMissing) {
  if (!Root()) GTEST_SKIP() << "needs root to run the tool as another user";
  ASSERT_EQ(mkdir((game_ + "Backup").c_str(), 0555), 0);
  RunAsNobody();

  CommandResult run = Patch("", "nobody");

  ExpectFailure(run, "Error! Can't create files in " + game_ +
                         "Backup/: Permission denied. Nothing was changed.");
  EXPECT_TRUE(Snapshot(game_) == original_);
  ASSERT_EQ(chmod((game_ + "Backup").c_str(), 0755), 0);
  ExpectMendedRunIsClean();
}

TEST_F(FaultTest, BackgroundReplacedByAFolder) {
  ASSERT_EQ(Patch().exitStatus, 0);
  const std::string background = game_ + kBackgrounds + "Background 05.seq16";
  ASSERT_EQ(unlink(background.c_str()), 0);
  ASSERT_EQ(mkdir(background.c_str(), 0755), 0);

  CommandResult run = Patch();

  ExpectFailure(run, "Can't write " + background + ": it is a folder, not a file");
  ExpectBackupsIntact();
  ASSERT_EQ(rmdir(background.c_str()), 0);
  ExpectMendedRunIsClean();
}

// A file that would become, or already is, the pristine copy must be whole: a
// run refuses it before it changes anything, the first backup included.
TEST_F(FaultTest, DamagedPristineCopiesAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    bool afterAFirstRun;  // the damage is in a backup
    std::string file;     // relative to the game folder
    size_t keptBytes;     // of the original file
    const char* reason;
  };
  const std::string exe = "Morvessan.exe";
  const Case cases[] = {
      {"EmptyExecutable", false, exe, 0, "is not the Morvessan.exe that this tool converts"},
      {"TruncatedExecutable", false, exe, 1000000,
       "is not the Morvessan.exe that this tool converts"},
      {"EmptyExecutableBackup", true, "Backup/" + exe, 0, "has changed since it was saved"},
      {"TruncatedHudImage", false, kTop, original_.at(kTop).size() / 2, "damaged image"},
      {"EmptyBackgroundBackup", true, "Backup/Background 04.seq16", 0,
       "has changed since it was saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_ = MakeGame(c.name);
    if (c.afterAFirstRun) {
      ASSERT_EQ(Patch().exitStatus, 0);
    }
    std::vector<uint8_t> bytes = ReadBytes(game_ + c.file);
    bytes.resize(c.keptBytes);
    WriteBytes(game_ + c.file, bytes);
    const Files before = Snapshot(game_);

    CommandResult run = Patch();

    ExpectFailure(run, "Error! " + game_ + c.file);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Snapshot(game_) == before);
  }
}

// A backup that is the game file itself under a second name would be patched
// along with it, and the pristine copy would be lost.
TEST_F(FaultTest, AHardLinkedExecutableBackupIsRefused) {
  ASSERT_EQ(mkdir((game_ + "Backup").c_str(), 0755), 0);
  ASSERT_EQ(link((game_ + "Morvessan.exe").c_str(), (game_ + "Backup/Morvessan.exe").c_str()), 0);
  const Files before = Snapshot(game_);

  CommandResult run = Patch();

  ExpectFailure(
      run, "Error! " + game_ + "Backup/Morvessan.exe is the very file " + game_ + "Morvessan.exe");
  EXPECT_TRUE(Snapshot(game_) == before);
}

// A first run keeps the game's own files as their backups under second
// names. Killed as it swaps the first game file, it leaves each the same file
// as its backup, and the mark of the swap: the next run completes the swap,
// which parts them, and gives the folder of a clean run.
TEST_F(FaultTest, ARunKilledBeforeItsSwapLeavesBackupsThatTheNextRunParts) {
  const std::string exe = game_ + "Morvessan.exe";
  const std::string backup = game_ + "Backup/Morvessan.exe";
  CommandResult killed = Patch(Injected("rename", "KILL", exe));
  ASSERT_NE(killed.exitStatus, 0);
  EXPECT_TRUE(Snapshot(game_ + "Backup").count("Swap in progress.txt"));
  struct stat game {};
  struct stat saved {};
  ASSERT_EQ(stat(exe.c_str(), &game), 0);
  ASSERT_EQ(stat(backup.c_str(), &saved), 0);
  ASSERT_EQ(game.st_ino, saved.st_ino) << "the backup is a copy: nothing to part";

  ExpectMendedRunIsClean();
  ASSERT_EQ(stat(exe.c_str(), &game), 0);
  ASSERT_EQ(stat(backup.c_str(), &saved), 0);
  EXPECT_NE(game.st_ino, saved.st_ino);
  ExpectBackupsIntact();
}

// A backup that went missing or changed after the first run is never
// replaced by the converted game file, nor used as it is: the run names it and
// says what to do, and changes nothing. Where more is wrong, the refusal is of
// the first file found wrong, in the order in which the files are checked,
// each whole: a changed backup is refused as changed, even where it no longer
// reads as its kind either.
TEST_F(FaultTest, AMissingOrChangedBackupIsRefused) {
  struct Case {
    const char* name;
    std::string backup;  // in Backup/
    bool deleted;        // or one byte flipped
    size_t flipped;      // which one; past the end: the middle one
    const char* reason;
    const char* alsoDeleted;  // a backup checked after it, or null
  };
  constexpr size_t kMiddle = SIZE_MAX;
  const Case cases[] = {
      {"DeletedExecutableBackup", "Morvessan.exe", true, 0, "is missing, though", nullptr},
      {"FlippedByteInABackground", "Background 02.seq16", false, kMiddle,
       "has changed since it was saved: its SHA-256 digest", nullptr},
      {"ExecutableBackupWithoutItsSignature", "Morvessan.exe", false, 0,
       "has changed since it was saved: its SHA-256 digest", nullptr},
      // Still a whole executable: only the digest shows the change.
      {"FlippedByteInTheExecutableBackup", "Morvessan.exe", false, kMiddle,
       "has changed since it was saved: its SHA-256 digest", nullptr},
      {"ChangedExecutableBackupAndAMissingBackground", "Morvessan.exe", false, kMiddle,
       "has changed since it was saved: its SHA-256 digest", "Background 07.seq16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_ = MakeGame(c.name);
    ASSERT_EQ(Patch().exitStatus, 0);
    const std::string backup = game_ + "Backup/" + c.backup;
    std::vector<uint8_t> saved = ReadBytes(backup);
    if (c.deleted) {
      ASSERT_EQ(unlink(backup.c_str()), 0);
    } else {
      std::vector<uint8_t> flipped = saved;
      flipped[c.flipped < flipped.size() ? c.flipped : flipped.size() / 2] ^= 0x01;
      WriteBytes(backup, flipped);
    }
    std::vector<uint8_t> alsoSaved;
    if (c.alsoDeleted != nullptr) {
      const std::string other = game_ + "Backup/" + c.alsoDeleted;
      alsoSaved = ReadBytes(other);
      ASSERT_EQ(unlink(other.c_str()), 0);
    }
    const Files before = Snapshot(game_);

    for (const char* mode : {"1280x720", "--restore"}) {
      CommandResult run = Cli("--game-dir " + Quote(game_) + " " + mode);

      ExpectFailure(run, "Error! " + backup + " " + c.reason);
      // Refused by the checks: nothing of a staging is logged.
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("Put the game's own file back there"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("Nothing was changed."), std::string::npos) << run.err;
      EXPECT_TRUE(Snapshot(game_) == before) << mode;
    }
    WriteBytes(backup, saved);
    if (c.alsoDeleted != nullptr) WriteBytes(game_ + "Backup/" + c.alsoDeleted, alsoSaved);
    ExpectMendedRunIsClean();
  }
}

}  // namespace
}  // namespace mwp::cli_test

namespace mwp::cli_test {
namespace {

// The run checks what it can (the executable can be written), but the system
// refuses to rename over it: another user's file in a shared folder with the
// sticky bit, or a file that is a bind mount of its own. Every game file stays
// as it was, and no backup or temporary file is left.
TEST_F(FaultTest, AnExecutableThatCannotBeReplacedChangesNothing) {
  if (!Root()) GTEST_SKIP() << "needs root to give the executable to another user and to mount";
  const bool mounts =
      RunCommand("unshare -m sh -c 'mount --bind /dev/null /dev/null'").exitStatus == 0;
  for (const char* name : {"OwnedByAnotherUserInAStickyFolder", "ABindMount"}) {
    SCOPED_TRACE(name);
    const bool bindMount = std::string(name) == "ABindMount";
    if (bindMount && !mounts) {
      std::cout << "no mount namespace here: the bind mount case is skipped\n";
      continue;
    }
    game_ = MakeGame(name);
    // A read-only configuration loses its mark only with a swap that holds.
    const std::string config = game_ + "Morvessan.CFG";
    ASSERT_EQ(chmod(config.c_str(), 0444), 0);
    const std::string exe = Quote(game_ + "Morvessan.exe");
    const std::string outside = Quote(root_ + "mounted.exe");
    // Shell commands run before the tool, in the same shell.
    const std::string prepare =
        bindMount ? "cp " + exe + " " + outside + " && unshare -m sh -c 'mount --bind " + outside +
                        " " + exe + " && exec \"$0\" \"$@\"'"
                  : "chmod 755 " + Quote(root_) + " && chown -R nobody " + Quote(game_) +
                        " && chown root " + Quote(game_) + " " + exe + " && chmod 1777 " +
                        Quote(game_) + " && chmod 666 " + exe + " &&";
    const std::string user = bindMount ? "" : "nobody";
    const char* reason = bindMount ? "Device or resource busy" : "belongs to another user";
    const Files before = Snapshot(game_);
    std::string command = Quote(MWP_CLI_PATH) + " --game-dir " + Quote(game_) + " 1280x720";
    if (!user.empty()) command = "su " + user + " -s /bin/sh -c " + Quote(command);
    CommandResult run = RunCommand(prepare + " " + command);

    ExpectFailure(run, "Error! ");
    EXPECT_NE(run.err.find(game_ + "Morvessan.exe"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Nothing was changed."), std::string::npos) << run.err;
    EXPECT_TRUE(Snapshot(game_) == before);
    struct stat info;
    EXPECT_NE(stat((game_ + "Backup").c_str(), &info), 0) << "no backup folder may stay";
    ASSERT_EQ(stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    RunCommand("chmod 755 " + Quote(game_));
  }
}

// A folder that the run writes into, found not writable before anything is
// written: not even the backup folder is made.
TEST_F(FaultTest, ADataFolderThatCannotBeWrittenIsFoundFirst) {
  if (!Root()) GTEST_SKIP() << "needs root to run the tool as another user";
  RunAsNobody();
  ASSERT_EQ(chmod((game_ + kBackgrounds).c_str(), 0555), 0);

  CommandResult run = Patch("", "nobody");

  ExpectFailure(run, "Error! Can't create files in " + game_ + kBackgrounds +
                         ": Permission denied. Nothing was changed.");
  EXPECT_TRUE(Snapshot(game_) == original_);
  struct stat info;
  EXPECT_NE(stat((game_ + "Backup").c_str(), &info), 0);
  ASSERT_EQ(chmod((game_ + kBackgrounds).c_str(), 0755), 0);
  ExpectMendedRunIsClean();
}

// A pipe would block a plain open for ever, and a device would be read
// without end: both are refused at once, naming the file.
TEST_F(FaultTest, PipesAndDevicesInPlaceOfGameFilesAreRefusedAtOnce) {
  const std::string layout = "data/Resources/Interface/HUD Pieces/Hud Background.txt";
  struct Case {
    const char* name;
    std::string file;
    std::string make;  // shell command making it, "%s" for its path
    const char* reason;
  };
  const Case cases[] = {
      {"APipeForAText", layout, "mkfifo %s", "it is a named pipe, not a file"},
      {"ALinkToAnEndlessDeviceForAnImage", kTop, "ln -s /dev/zero %s",
       "it is a device, not a file"},
      {"ALinkToAnEndlessDeviceForAText", layout, "ln -s /dev/zero %s",
       "it is a device, not a file"},
  };
  for (const Case& c : cases) {
    for (bool afterAFirstRun : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (afterAFirstRun ? " after a first run" : ""));
      game_ = MakeGame(std::string(c.name) + (afterAFirstRun ? "-again" : ""));
      if (afterAFirstRun) {
        ASSERT_EQ(Patch().exitStatus, 0);
      }
      const std::string path = game_ + c.file;
      ASSERT_EQ(unlink(path.c_str()), 0);
      std::string make = c.make;
      make.replace(make.find("%s"), 2, Quote(path));
      ASSERT_EQ(RunCommand(make).exitStatus, 0);

      // A hung run ends with timeout's status 124.
      CommandResult run = Patch("timeout 60");

      ExpectFailure(run, "Error! ");
      EXPECT_NE(run.err.find(path + ": " + c.reason), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace mwp::cli_test
