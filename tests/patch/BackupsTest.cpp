#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Sha256.h"
#include "patch/BackupRecord.h"
#include "patch/Backups.h"
#include "patch/StagedFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/PathSeparator.h"
#include "support/FileCopies.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::BackupIfMissing;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Contents(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes).ok()) << path;
  return bytes;
}

// The temporary name under which `name` waits, staged, in `folder`.
std::string StagedNameOf(const testing_support::ScratchFolder& folder, const std::string& name) {
  std::vector<std::string> names;
  EXPECT_TRUE(ListFolder(folder.path(), names).ok());
  for (const std::string& entry : names) {
    if (IsTemporaryName(entry) && entry.rfind("." + name + ".", 0) == 0) return entry;
  }
  ADD_FAILURE() << "no staged file for " << name;
  return "";
}

// A first run's backups appear in one step, as the backup folder, once they
// are all written; taken back, they leave no folder at all.
TEST(NewBackupsTest, AFirstRunsBackupsAppearTogetherAsTheBackupFolder) {
  testing_support::ScratchFolder folder("backups");
  const std::string backupFolder = folder.Path("Backup" MWP_SEP);
  NewBackups backups(backupFolder, NewBackups::Before::kMissing);
  ASSERT_TRUE(backups.Add("a", Bytes("first")).ok());
  ASSERT_TRUE(backups.Add("b", Bytes("second")).ok());
  EXPECT_TRUE(backups.InNewFolder());
  EXPECT_FALSE(DirExists(backupFolder));

  ASSERT_TRUE(backups.Publish().ok());

  EXPECT_EQ(Contents(backupFolder + "a"), Bytes("first"));
  EXPECT_EQ(Contents(backupFolder + "b"), Bytes("second"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.path(), names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"Backup"}) << "no temporary folder is left";
  backups.TakeBack();
  EXPECT_FALSE(DirExists(backupFolder));
}

// Whatever took the backup folder's name meanwhile is never replaced.
TEST(NewBackupsTest, AFileInThePlaceOfTheBackupFolderIsRefusedWithTheReason) {
  testing_support::ScratchFolder folder("backups");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("Backup"), Bytes("x")).ok());
  NewBackups backups(folder.Path("Backup" MWP_SEP), NewBackups::Before::kMissing);
  ASSERT_TRUE(backups.Add("a", Bytes("first")).ok());

  Status status = backups.Publish();
  backups.TakeBack();

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().rfind("Can't create directory: " + folder.Path("Backup" MWP_SEP), 0),
            0u)
      << status.message();
  EXPECT_EQ(Contents(folder.Path("Backup")), Bytes("x"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.path(), names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"Backup"}) << "no temporary folder is left";
}

TEST(BackupsTest, ABackupIsMadeOnceAndNeverRefreshed) {
  testing_support::ScratchFolder folder("backups");
  ASSERT_TRUE(MakeDirs(folder.Path("Backup" MWP_SEP)).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("game.frm16"), Bytes("first")).ok());
  ASSERT_TRUE(BackupIfMissing(folder.Path("game.frm16"), folder.Path("Backup/game.frm16")).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("game.frm16"), Bytes("second")).ok());
  ASSERT_TRUE(BackupIfMissing(folder.Path("game.frm16"), folder.Path("Backup/game.frm16")).ok());

  EXPECT_EQ(Contents(folder.Path("Backup/game.frm16")), Bytes("first"));
  EXPECT_TRUE(BackupIfMissing(folder.Path("absent"), folder.Path("Backup/absent")).ok());
  EXPECT_FALSE(FileExists(folder.Path("Backup/absent")));
}

// A missing game file is nothing to save, but a backup that can't be written
// is an error even when what is missing is the folder it goes into.
TEST(BackupsTest, OnlyAMissingSourceIsNoError) {
  testing_support::ScratchFolder folder("backups");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("game.frm16"), Bytes("x")).ok());

  Status noSource = BackupIfMissing(folder.Path("absent"), folder.Path("absent.bak"));
  Status noFolder = BackupIfMissing(folder.Path("game.frm16"), folder.Path("gone/game.frm16"));

  EXPECT_TRUE(noSource.ok()) << noSource.message();
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.kind(), StatusKind::kIo);
  EXPECT_NE(noFolder.message().find(folder.Path("gone/game.frm16")), std::string::npos);
}

// No destination changes until every staged file is complete; what is not
// published is removed.
TEST(StagedFilesTest, PublishesAllTogetherAndLeavesNoTemporaries) {
  testing_support::ScratchFolder folder("staged");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("a"), Bytes("old a")).ok());
  {
    StagedFiles staged;
    ASSERT_TRUE(staged.AddContents(folder.Path("a"), "new a", 5).ok());
    // Never written, its folder missing: the set is incomplete.
    ASSERT_FALSE(staged.AddContents(folder.Path("missing/b"), "new b", 5).ok());

    PublishOutcome outcome;
    Status status = staged.PublishAll(outcome);

    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(folder.Path("missing/b")), std::string::npos)
        << status.message();
  }
  EXPECT_EQ(Contents(folder.Path("a")), Bytes("old a"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.path(), names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"a"});

  StagedFiles staged;
  ASSERT_TRUE(staged.AddContents(folder.Path("a"), "new a", 5).ok());
  ASSERT_TRUE(staged.AddContents(folder.Path("b"), "new b", 5).ok());
  PublishOutcome outcome;
  ASSERT_TRUE(staged.PublishAll(outcome).ok());
  EXPECT_EQ(Contents(folder.Path("a")), Bytes("new a"));
  EXPECT_EQ(Contents(folder.Path("b")), Bytes("new b"));
}

// One wait serves several sets; a file that cannot be made durable is named by
// its game file. A staged file whose flush fails is named so too, not by its
// temporary name (FaultTest.AFailedFlushIsNamedByItsGameFileAndChangesNothing):
// here a file left as it was is gone by the wait.
TEST(StagedFilesTest, OneWaitForSeveralSetsNamesTheGameFileThatFailed) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows flushes each file as it is finished; nothing is left to wait for";
#endif
  testing_support::ScratchFolder folder("staged");
  StagedFiles backups;
  StagedFiles games;
  ASSERT_TRUE(backups.AddContents(folder.Path("backup"), "backup", 6).ok());
  ASSERT_TRUE(games.AddContents(folder.Path("game"), "game", 4).ok());
  games.AddUnchanged(folder.Path("unchanged"));

  Status status = WaitForDisk({&backups, &games});

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().rfind("Can't write " + folder.Path("unchanged") + ": ", 0), 0u)
      << status.message();
}

// A swap that fails half-way puts back the files already swapped: the one
// that existed gets its old content, the one that did not goes, and no
// temporary file stays.
TEST(StagedFilesTest, AFailedSwapPutsBackWhatWasSwapped) {
  testing_support::ScratchFolder folder("staged");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("a"), Bytes("old a")).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("c"), Bytes("old c")).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("cfg"), Bytes("old cfg")).ok());
  // Read-only files, as copied from a disc: the swap lifts the mark, and puts
  // it back with the file.
  ASSERT_TRUE(SetReadOnlyMark(folder.Path("a"), true).ok());
  ASSERT_TRUE(SetReadOnlyMark(folder.Path("cfg"), true).ok());
  StagedFiles staged;
  ASSERT_TRUE(staged.AddContents(folder.Path("a"), "new a", 5).ok());
  ASSERT_TRUE(staged.AddContents(folder.Path("cfg"), "new cfg", 7, {ReadOnlyMark::kDropped}).ok());
  ASSERT_TRUE(staged.AddContents(folder.Path("b"), "new b", 5).ok());
  ASSERT_TRUE(staged.AddContents(folder.Path("c"), "new c", 5).ok());
  // The last rename fails: on Windows another program holds its new file; a
  // folder in the place of that file does it elsewhere. The files are on disk
  // first, as in a run, so that the flush has let go of them.
  ASSERT_TRUE(WaitForDisk({&staged}).ok());
  const std::string planted = folder.Path(StagedNameOf(folder, "c"));
#ifdef _WIN32
  HANDLE held = CreateFileW(std::filesystem::u8path(planted).wstring().c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
  ASSERT_TRUE(RemoveFile(planted).ok());
  ASSERT_TRUE(MakeDirs(planted).ok());
#endif
  PublishOutcome outcome;
  Status status = staged.PublishAll(outcome);
#ifdef _WIN32
  CloseHandle(held);
  ASSERT_TRUE(RemoveFile(planted).ok());
#else
  ASSERT_TRUE(RemoveEmptyFolder(planted).ok());
#endif

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(outcome.state, PublishOutcome::State::kAsItWas);
  EXPECT_NE(status.message().find(folder.Path("c")), std::string::npos) << status.message();
  EXPECT_EQ(Contents(folder.Path("a")), Bytes("old a"));
  EXPECT_EQ(Contents(folder.Path("c")), Bytes("old c"));
  EXPECT_EQ(Contents(folder.Path("cfg")), Bytes("old cfg"));
  for (const char* name : {"a", "cfg"}) {
    bool readOnly = false;
    ASSERT_TRUE(IsMarkedReadOnly(folder.Path(name), readOnly).ok());
    EXPECT_TRUE(readOnly) << name;
    ASSERT_TRUE(SetReadOnlyMark(folder.Path(name), false).ok());
  }
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.path(), names).ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "cfg"}));
}

// A read-only file is replaced all the same: the new file carries the mark,
// or, for a file that the game must write, goes without it.
// A backup is a copy of the file that was read and proven; a file that
// changed length since is not copied, and the bytes read are kept instead.
// A source that can't be opened is named, where the copy reads it (on
// Windows the bytes read are written, and it is not read again).
TEST(NewBackupsTest, ACopiedBackupHoldsTheBytesThatWereRead) {
  struct Case {
    const char* what;
    std::string onDisk;  // the source when it is copied; none when empty
  };
  const Case cases[] = {
      {"unchanged", "pristine"}, {"grown since", "pristine and more"}, {"missing", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchFolder folder("copied-backups");
    const std::string source = folder.Path("game.bin");
    if (!c.onDisk.empty()) {
      ASSERT_TRUE(WriteFileAtomically(source, Bytes(c.onDisk)).ok());
    }
    const std::string backupFolder = folder.Path("Backup" MWP_SEP);
    NewBackups backups(backupFolder, NewBackups::Before::kMissing);
    Status status = backups.AddBackupOf("game.bin", source, Bytes("pristine"), "");
    if (c.onDisk.empty() && CopyStaysInTheSystem()) {
      ASSERT_FALSE(status.ok());
      EXPECT_NE(status.message().find(source), std::string::npos) << status.message();
      backups.TakeBack();
      EXPECT_FALSE(DirExists(backupFolder));
      continue;
    }
    ASSERT_TRUE(status.ok()) << status.message();
    ASSERT_TRUE(WaitForDisk({&backups.staged()}).ok());
    ASSERT_TRUE(backups.Publish().ok());
    EXPECT_EQ(Contents(backupFolder + "game.bin"), Bytes("pristine"));
  }
}

TEST(StagedFilesTest, AReadOnlyFileIsReplacedAndTheMarkCarriedOrDropped) {
  testing_support::ScratchFolder folder("staged");
  const struct {
    const char* name;
    ReadOnlyMark mark;
    bool readOnlyAfter;
  } kFiles[] = {{"Morvessan.exe", ReadOnlyMark::kCarried, true},
                {"Morvessan.CFG", ReadOnlyMark::kDropped, false}};
  StagedFiles staged;
  for (const auto& file : kFiles) {
    ASSERT_TRUE(WriteFileAtomically(folder.Path(file.name), Bytes("old")).ok());
    ASSERT_TRUE(SetReadOnlyMark(folder.Path(file.name), true).ok());
    ASSERT_TRUE(staged.AddContents(folder.Path(file.name), "new", 3, {file.mark}).ok());
  }
  PublishOutcome outcome;
  Status status = staged.PublishAll(outcome);
  ASSERT_TRUE(status.ok()) << status.message();
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(Contents(folder.Path(file.name)), Bytes("new"));
    bool readOnly = !file.readOnlyAfter;
    ASSERT_TRUE(IsMarkedReadOnly(folder.Path(file.name), readOnly).ok());
    EXPECT_EQ(readOnly, file.readOnlyAfter);
    ASSERT_TRUE(SetReadOnlyMark(folder.Path(file.name), false).ok());
  }
}

// A patched copy holds exactly the patched bytes, wherever they differ: across
// the boundary of two blocks, far apart in one block, in blocks next to each
// other and in the file's last byte, with a block between that is the same.
TEST(StagedFilesTest, APatchedCopyHoldsExactlyThePatchedBytes) {
  testing_support::ScratchFolder folder("staged");
  std::vector<uint8_t> before(4 * 4096 + 5);
  for (size_t at = 0; at < before.size(); ++at)
    before[at] = static_cast<uint8_t>(at * 7 + at / 251);
  const std::vector<std::vector<size_t>> kChanged = {
      {4094, 4095, 4096, 4097, 5000, 9000, 11000, before.size() - 1},
      {0},
      {before.size() - 1},
      {4095, 4096},
  };
  const std::string source = folder.Write("source", before);
  for (const std::vector<size_t>& changed : kChanged) {
    SCOPED_TRACE(testing::PrintToString(changed));
    std::vector<uint8_t> after = before;
    for (size_t at : changed) after[at] = static_cast<uint8_t>(~after[at]);
    ASSERT_TRUE(WriteFileAtomically(folder.Path("patched"), Bytes("old")).ok());
    StagedFiles staged;
    ASSERT_TRUE(staged.AddPatchedCopy(folder.Path("patched"), source, before, after).ok());
    PublishOutcome outcome;
    ASSERT_TRUE(staged.PublishAll(outcome).ok());
    EXPECT_TRUE(Contents(folder.Path("patched")) == after);
  }
  EXPECT_EQ(Contents(source), before);
}

// A removal is part of the swap: done after the files are in place.
TEST(StagedFilesTest, ARemovalGoesWithTheSwap) {
  testing_support::ScratchFolder folder("staged");
  ASSERT_TRUE(WriteFileAtomically(folder.Path("a"), Bytes("old a")).ok());
  ASSERT_TRUE(WriteFileAtomically(folder.Path("gone"), Bytes("made by the tool")).ok());
  StagedFiles staged;
  ASSERT_TRUE(staged.AddContents(folder.Path("a"), "new a", 5).ok());
  staged.AddRemoval(folder.Path("gone"));

  PublishOutcome outcome;
  ASSERT_TRUE(staged.PublishAll(outcome).ok());

  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.path(), names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"a"});
  EXPECT_EQ(Contents(folder.Path("a")), Bytes("new a"));
}

TEST(BackupRecordTest, WhatIsWrittenReadsBackAsSha256sumWritesIt) {
  BackupRecord record;
  const std::vector<uint8_t> exe = Bytes("the game's own executable");
  record.SetSaved("Morvessan.exe", exe.size(), ComputeSha256(exe.data(), exe.size()));
  record.SetAbsent("Morvessan.CFG");
  record.SetSaved("Background 01.seq16", 0, ComputeSha256(nullptr, 0));

  const std::string text = record.Format();
  BackupRecord read;
  ASSERT_TRUE(BackupRecord::Parse(text, "record", read).ok());

  const std::string digest = ToHex(ComputeSha256(exe.data(), exe.size()));
  EXPECT_NE(text.find("\n" + digest + "  Morvessan.exe\n"), std::string::npos) << text;
  ASSERT_NE(read.Find("Morvessan.exe"), nullptr);
  EXPECT_EQ(read.Find("Morvessan.exe")->length, exe.size());
  EXPECT_EQ(read.Find("Morvessan.exe")->digest, digest);
  ASSERT_NE(read.Find("Morvessan.CFG"), nullptr);
  EXPECT_TRUE(read.Find("Morvessan.CFG")->absent);
  ASSERT_NE(read.Find("Background 01.seq16"), nullptr);
  EXPECT_EQ(read.Find("Background 01.seq16")->length, 0u);
  EXPECT_EQ(read.Find("Hud Background.txt"), nullptr);
  EXPECT_EQ(read.Format(), text);
}

TEST(BackupRecordTest, ADamagedRecordIsRefusedNamingItAndTheLine) {
  const std::string digest(64, 'a');
  const struct {
    const char* name;
    std::string text;
    const char* problem;
  } cases[] = {
      {"length not a number", "# bytes twelve X\n" + digest + "  X\n", "line 1"},
      {"digest too short", "# bytes 3 X\nabc  X\n", "line 2"},
      {"upper-case digest", "# bytes 3 X\n" + std::string(64, 'A') + "  X\n", "line 2"},
      {"length without digest", "# bytes 3 X\n", "no digest for X"},
      {"absent names nothing", "# absent \n", "line 1"},
      // Read by LF alone, either would be one comment that lists nothing.
      {"lines ended by CR alone", "# a record\r# bytes 3 X\r" + digest + "  X\r", "line 1"},
      {"a CR within a line", "# bytes 3 X\n# note\r" + digest + "  X\n", "line 2"},
      {"empty", "", "it lists no file"},
      {"comments alone", "# a record\r\n\r\n# with no file\r\n", "it lists no file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackupRecord record;
    Status status = BackupRecord::Parse(c.text, "Backup/record", record);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.kind(), StatusKind::kDamaged);
    EXPECT_NE(status.message().find("Backup/record is damaged"), std::string::npos)
        << status.message();
    EXPECT_NE(status.message().find(c.problem), std::string::npos) << status.message();
  }
}

}  // namespace
}  // namespace mwp
