// The backups are proven before every use, on every system: the record that
// the first run writes, a game file that the game did not have, the
// executable's layout, and a swap that fails half-way.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SampleGame.h"
#include "base/Sha256.h"
#include "patch/BackupRecord.h"
#include "patch/GameFiles.h"
#include "patch/PatchRun.h"
#include "patch/RestoreRun.h"
#include "patch/StagedFiles.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/PathSeparator.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::ReadBytes;
using testing_support::RecordingReporter;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

constexpr char kLayoutText[] = "data/Resources/Interface/HUD Pieces/Hud Background.txt";
constexpr char kHudImage[] = "Hud Background.frm16";
constexpr char kHudImageWithoutLion[] = "Hud Background Without Lion.frm16";

bool Exists(const std::string& path) {
  PathKind kind = PathKind::kMissing;
  return QueryPathKind(path, kind).ok() && kind != PathKind::kMissing;
}

bool IsFile(const std::string& path) {
  PathKind kind = PathKind::kMissing;
  return QueryPathKind(path, kind).ok() && kind == PathKind::kFile;
}

// The record in `path`, read as the tool reads it.
BackupRecord ReadRecordFile(const std::string& path) {
  BackupRecord record;
  const std::vector<uint8_t> text = ReadBytes(path);
  EXPECT_TRUE(BackupRecord::Parse({text.begin(), text.end()}, path, record).ok());
  return record;
}

class ProvenBackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = folder_.Path("game/");
    ASSERT_TRUE(MakeSampleGame(game_, false).ok());
  }

  bool Patch(TargetResolution size = {1280, 720}) {
    PatchRequest request;
    request.gameFolder = game_;
    request.size = size;
    reporter_ = RecordingReporter();
    return RunPatch(request, reporter_);
  }
  bool Restore() {
    reporter_ = RecordingReporter();
    return RunRestore(game_, reporter_);
  }
  std::string Message() const {
    return reporter_.messages.empty() ? "(no message)" : reporter_.messages.back();
  }
  // Every game file of the backup set that is there as a file, by name, with
  // its bytes.
  std::map<std::string, std::vector<uint8_t>> GameFiles() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const GameFile& file : kBackupSet) {
      const std::string path = game_ + file.folder + file.name;
      if (IsFile(path)) files[file.name] = ReadBytes(path);
    }
    return files;
  }

  ScratchFolder folder_{"proven"};
  std::string game_;
  RecordingReporter reporter_;
};

// The record lists each backup with the length and digest that sha256sum
// would give, and each game file that was not there and that the run made; a
// game file that was not there is never backed up later, and the undo removes
// what the tool made. A file that the run never makes is not listed when the
// game lacks it: there is nothing of the tool's for an undo to remove.
TEST_F(ProvenBackupsTest, TheRecordListsTheBackupsAndWhatTheGameDidNotHave) {
  ASSERT_TRUE(RemoveFile(game_ + kConfigName).ok());
  ASSERT_TRUE(RemoveFile(game_ + kLayoutText).ok());
  ASSERT_TRUE(RemoveFile(game_ + kHudPiecesFolder + kHudImage).ok());
  const auto original = GameFiles();

  ASSERT_TRUE(Patch()) << Message();
  ASSERT_TRUE(Patch({1024, 768})) << Message();

  BackupRecord record;
  const std::string recordPath = game_ + "Backup/" + kBackupRecordName;
  const std::vector<uint8_t> text = ReadBytes(recordPath);
  ASSERT_TRUE(BackupRecord::Parse(std::string(text.begin(), text.end()), recordPath, record).ok());
  for (const GameFile& file : kBackupSet) {
    SCOPED_TRACE(file.name);
    const BackupRecord::Entry* entry = record.Find(file.name);
    const auto own = original.find(file.name);
    if (std::string(file.name) == kHudImage) {
      EXPECT_EQ(entry, nullptr);
      EXPECT_FALSE(Exists(game_ + "Backup/" + file.name));
      continue;
    }
    ASSERT_NE(entry, nullptr);
    if (own == original.end()) {
      EXPECT_TRUE(entry->absent);
      EXPECT_FALSE(Exists(game_ + "Backup/" + file.name));
      continue;
    }
    EXPECT_FALSE(entry->absent);
    EXPECT_EQ(entry->length, own->second.size());
    EXPECT_EQ(entry->digest, ToHex(ComputeSha256(own->second.data(), own->second.size())));
    EXPECT_EQ(ReadBytes(game_ + "Backup/" + file.name), own->second);
  }
  EXPECT_TRUE(Exists(game_ + kConfigName)) << "the runs store the size";

  ASSERT_TRUE(Restore()) << Message();
  EXPECT_EQ(GameFiles(), original);
}

// Whatever the record says, a backup that changed is not used, by a run or
// by an undo, and the folder stays as it was.
TEST_F(ProvenBackupsTest, AChangedBackupIsRefusedByTheRunAndTheUndo) {
  ASSERT_TRUE(Patch()) << Message();
  const std::string backup = game_ + "Backup" MWP_SEP "Background 02.seq16";
  std::vector<uint8_t> bytes = ReadBytes(backup);
  bytes[bytes.size() / 2] ^= 0x40;
  WriteBytes(backup, bytes);
  const auto before = GameFiles();

  EXPECT_FALSE(Patch({1024, 768}));
  EXPECT_NE(Message().find(backup + " has changed since it was saved"), std::string::npos)
      << Message();
  EXPECT_FALSE(Restore());
  EXPECT_NE(Message().find("Nothing was changed."), std::string::npos) << Message();
  EXPECT_EQ(GameFiles(), before);
}

// A backup folder of an earlier release, without a record, keeps working:
// the record is written for the backups that are there.
TEST_F(ProvenBackupsTest, BackupsWithoutARecordAreRecordedAsTheyAre) {
  const auto original = GameFiles();
  ASSERT_TRUE(Patch()) << Message();
  ASSERT_TRUE(RemoveFile(game_ + "Backup/" + kBackupRecordName).ok());

  ASSERT_TRUE(Patch({1024, 768})) << Message();
  EXPECT_TRUE(Exists(game_ + "Backup/" + kBackupRecordName));
  ASSERT_TRUE(RemoveFile(game_ + "Backup/" + kBackupRecordName).ok());
  ASSERT_TRUE(Restore()) << Message();
  EXPECT_EQ(GameFiles(), original);
}

// Random bytes of the right length, and an executable that the tool already
// converted when no backup of it is left, never become the pristine copy.
TEST_F(ProvenBackupsTest, OnlyTheGamesOwnUnconvertedExecutableIsTaken) {
  ASSERT_TRUE(Patch()) << Message();
  const std::vector<uint8_t> converted = ReadBytes(game_ + kExecutableName);
  std::vector<uint8_t> random = converted;
  for (size_t i = 0; i < random.size(); ++i)
    random[i] = static_cast<uint8_t>(i * 2654435761u >> 13);

  struct Case {
    const char* name;
    const std::vector<uint8_t>& executable;
    const char* reason;
  };
  // One patch's first byte set back as the game has it; the others stay.
  std::vector<uint8_t> partly = converted;
  const size_t thirdPatch = 0x18D25A;
  partly[thirdPatch] = ReadBytes(game_ + "Backup/" + kExecutableName)[thirdPatch];
  ASSERT_NE(partly, converted);
  const Case cases[] = {
      {"random bytes", random, "is not the Morvessan.exe that this tool converts"},
      {"converted", converted, "was already converted by this tool"},
      {"converted, one patch set back in part", partly, "was already converted by this tool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder other("proven");
    game_ = other.Path("game/");
    ASSERT_TRUE(MakeSampleGame(game_, false).ok());
    WriteBytes(game_ + kExecutableName, c.executable);
    const auto before = GameFiles();

    EXPECT_FALSE(Patch());

    EXPECT_NE(Message().find(std::string("Error! ") + game_ + kExecutableName + " " + c.reason),
              std::string::npos)
        << Message();
    EXPECT_NE(Message().find("Nothing was changed."), std::string::npos) << Message();
    EXPECT_EQ(GameFiles(), before);
    EXPECT_FALSE(Exists(game_ + "Backup"));
  }
}

// The backup folder's entries with their lengths, read without reading them.
std::map<std::string, uint64_t> EntriesWithLengths(const std::string& folder) {
  std::map<std::string, uint64_t> entries;
  std::vector<std::string> names;
  EXPECT_TRUE(ListFolder(folder, names).ok());
  for (const std::string& name : names) {
    uint64_t length = 0;
    EXPECT_TRUE(QueryFileLength(folder + name, length)) << name;
    entries[name] = length;
  }
  return entries;
}

// What a hand or a damaged disk leaves in the backup folder is refused by
// name, by a run and by an undo alike, before anything changes, and is never
// read past what the game's own file could be.
TEST_F(ProvenBackupsTest, ABackupFolderThatCannotBeTheGamesOwnIsRefusedByTheRunAndTheUndo) {
  constexpr uintmax_t kTwoGigabytes = uintmax_t{2} << 30;
  // Paths in the backup folder of the case's game folder.
  struct Paths {
    std::string folder, record, exe, background;
  };
  struct Case {
    const char* name;
    std::function<void(const Paths&)> damage;
    std::function<std::string(const Paths&)> reason;
    TargetResolution firstRun = {1920, 1080};
  };
  // Another background's bytes in the place of the second one's backup: a
  // whole background, which only the record tells from the game's own.
  auto swapBackground = [](const Paths& p) {
    WriteBytes(p.background, ReadBytes(p.folder + kBackgroundNames[2]));
  };
  auto grow = [](const std::string& path) {
    std::filesystem::resize_file(std::filesystem::u8path(path), kTwoGigabytes);
  };
  const Case cases[] = {
      {"the executable recorded as absent",
       [](const Paths& p) {
         ASSERT_TRUE(RemoveFile(p.exe).ok());
         BackupRecord parsed;
         const std::vector<uint8_t> text = ReadBytes(p.record);
         ASSERT_TRUE(BackupRecord::Parse({text.begin(), text.end()}, p.record, parsed).ok());
         parsed.SetAbsent(kExecutableName);
         const std::string changed = parsed.Format();
         WriteBytes(p.record, {changed.begin(), changed.end()});
       },
       [](const Paths& p) {
         return p.record + " is damaged: its line \"# absent Morvessan.exe\"";
       }},
      {"a backup grown to 2 GB", [&](const Paths& p) { grow(p.background); },
       [](const Paths& p) { return p.background + " has changed since it was saved: its length"; }},
      {"the record grown to 2 GB", [&](const Paths& p) { grow(p.record); },
       [](const Paths& p) {
         return p.record + " is 2147483648 bytes long, more than such a file can be";
       }},
      {"a backup of 2 GB and no record",
       [&](const Paths& p) {
         ASSERT_TRUE(RemoveFile(p.record).ok());
         grow(p.background);
       },
       [](const Paths& p) {
         return p.background + " is 2147483648 bytes long, more than such a file can be";
       }},
      {"a background's backup gone from a folder without a record",
       [](const Paths& p) {
         ASSERT_TRUE(RemoveFile(p.record).ok());
         ASSERT_TRUE(RemoveFile(p.folder + kBackgroundNames[2]).ok());
       },
       [this](const Paths&) {
         return game_ + kBackgroundFolder + kBackgroundNames[2] +
                " was already converted by this tool (it is 1920x1080 pixels";
       }},
      {"a text window's backup gone from a folder without a record",
       [](const Paths& p) {
         ASSERT_TRUE(RemoveFile(p.record).ok());
         ASSERT_TRUE(RemoveFile(p.folder + kHudTextWindowTop).ok());
       },
       [this](const Paths&) {
         return game_ + kHudTextWindowFolder + kHudTextWindowTop +
                " was already converted by this tool (it is 1520 pixels wide";
       }},
      {"a layout text's backup gone from a folder without a record",
       [](const Paths& p) {
         ASSERT_TRUE(RemoveFile(p.record).ok());
         ASSERT_TRUE(RemoveFile(p.folder + kHudLayoutText).ok());
       },
       [this](const Paths&) {
         return game_ + kHudLayoutFolder + kHudLayoutText +
                " was already converted by this tool (it holds the tool's own layout text";
       }},
      {"a converted background as a backup that the record does not list",
       [this](const Paths& p) {
         const std::string name = kBackgroundNames[4];
         WriteBytes(p.folder + name, ReadBytes(game_ + kBackgroundFolder + name));
         BackupRecord parsed;
         const std::vector<uint8_t> text = ReadBytes(p.record);
         ASSERT_TRUE(BackupRecord::Parse({text.begin(), text.end()}, p.record, parsed).ok());
         std::string kept;
         for (const GameFile& file : kBackupSet) {
           const BackupRecord::Entry* entry = parsed.Find(file.name);
           if (file.name == name || entry == nullptr) continue;
           kept += entry->absent ? "# absent " + entry->name + "\n"
                                 : "# bytes " + std::to_string(entry->length) + " " + entry->name +
                                       "\n" + entry->digest + "  " + entry->name + "\n";
         }
         WriteBytes(p.record, {kept.begin(), kept.end()});
       },
       [](const Paths& p) {
         return p.folder + kBackgroundNames[4] +
                " was already converted by this tool (it is 1920x1080 pixels";
       }},
      {"every backup gone, the executable left converted",
       [](const Paths& p) {
         std::vector<std::string> names;
         ASSERT_TRUE(ListFolder(p.folder, names).ok());
         for (const std::string& name : names) ASSERT_TRUE(RemoveFile(p.folder + name).ok());
       },
       [this](const Paths&) {
         return game_ + kExecutableName + " was already converted by this tool";
       }},
      {"every backup gone, the executable set back but a background left converted",
       [this](const Paths& p) {
         const std::vector<uint8_t> own = ReadBytes(p.exe);
         std::vector<std::string> names;
         ASSERT_TRUE(ListFolder(p.folder, names).ok());
         for (const std::string& name : names) ASSERT_TRUE(RemoveFile(p.folder + name).ok());
         WriteBytes(game_ + kExecutableName, own);
       },
       [this](const Paths&) {
         return game_ + kHudTextWindowFolder + kHudTextWindowBottom +
                " was already converted by this tool";
       }},
      {"the HUD background images recorded as absent, their backups gone",
       [](const Paths& p) {
         BackupRecord parsed = ReadRecordFile(p.record);
         for (const char* name : {kHudImage, kHudImageWithoutLion}) {
           parsed.SetAbsent(name);
           ASSERT_TRUE(RemoveFile(p.folder + name).ok());
         }
         const std::string changed = parsed.Format();
         WriteBytes(p.record, {changed.begin(), changed.end()});
       },
       [](const Paths& p) {
         return p.record + " is damaged: its line \"# absent Hud Background.frm16\"";
       }},
      {"the record's lines ended by CR alone, a background's backup swapped",
       [&](const Paths& p) {
         std::vector<uint8_t> text = ReadBytes(p.record);
         std::replace(text.begin(), text.end(), uint8_t{'\n'}, uint8_t{'\r'});
         WriteBytes(p.record, text);
         swapBackground(p);
       },
       [](const Paths& p) { return p.record + " is damaged: line 1 holds a CR"; }},
      {"the record emptied, a background's backup swapped",
       [&](const Paths& p) {
         WriteBytes(p.record, {});
         swapBackground(p);
       },
       [](const Paths& p) { return p.record + " is damaged: it lists no file"; }},
      // At the game's own width the tool's bottom text window differs from
      // the game's only in its position, which no check can tell.
      {"the bottom text window's backup gone from a folder without a record, at 800x600",
       [](const Paths& p) {
         ASSERT_TRUE(RemoveFile(p.record).ok());
         ASSERT_TRUE(RemoveFile(p.folder + kHudTextWindowBottom).ok());
       },
       [this](const Paths& p) {
         return game_ + kHudTextWindowFolder + kHudTextWindowBottom +
                " may be one that this tool converted, which nothing in it shows, and " + p.folder +
                " holds no copy of the game's own. Put a copy of the game's own " +
                kHudTextWindowBottom + " into " + p.folder;
       },
       {800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder other("proven");
    game_ = other.Path("game/");
    ASSERT_TRUE(MakeSampleGame(game_, false).ok());
    ASSERT_TRUE(Patch(c.firstRun)) << Message();
    const std::string folder = game_ + "Backup" MWP_SEP;
    const Paths paths{folder, folder + kBackupRecordName, folder + kExecutableName,
                      folder + kBackgroundNames[1]};
    c.damage(paths);
    const auto before = GameFiles();
    const auto backupsBefore = EntriesWithLengths(folder);

    EXPECT_FALSE(Patch({1024, 768}));
    EXPECT_NE(Message().find(c.reason(paths)), std::string::npos) << Message();
    EXPECT_NE(Message().find("Nothing was changed."), std::string::npos) << Message();
    EXPECT_FALSE(Restore());
    EXPECT_NE(Message().find(c.reason(paths)), std::string::npos) << Message();
    EXPECT_EQ(GameFiles(), before);
    EXPECT_EQ(EntriesWithLengths(folder), backupsBefore);
  }
}

// The undo puts back every game file that has a backup, those that a run
// leaves as they are too: a run refuses, by name, a game file that its undo
// could not put back, rather than end in a folder that its undo refuses. One
// that has gone is no refusal: the undo makes it again.
TEST_F(ProvenBackupsTest, ARunRefusesAGameFileThatItsUndoCouldNotPutBack) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // what takes the file's place
    const char* reason;  // after "Can't write <path>"; nullptr: no refusal
  };
  std::vector<Case> cases = {
      {"a folder", [](const std::string& path) { ASSERT_TRUE(MakeDirs(path).ok()); }, ""},
      {"nothing", [](const std::string&) {}, nullptr},
  };
#ifndef _WIN32
  cases.push_back({"a named pipe",
                   [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
                   ": it is a named pipe, not a file"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder other("proven");
    game_ = other.Path("game/");
    ASSERT_TRUE(MakeSampleGame(game_, false).ok());
    ASSERT_TRUE(Patch()) << Message();
    const std::string path = game_ + kHudPiecesFolder + kHudImage;
    const std::vector<uint8_t> own = ReadBytes(path);
    ASSERT_TRUE(RemoveFile(path).ok());
    c.make(path);
    const auto before = GameFiles();

    if (c.reason == nullptr) {
      ASSERT_TRUE(Patch({1024, 768})) << Message();
      ASSERT_TRUE(Restore()) << Message();
      EXPECT_EQ(ReadBytes(path), own);
      continue;
    }
    EXPECT_FALSE(Patch({1024, 768}));
    const std::string refusal = "Error! Can't write " + path + c.reason;
    EXPECT_NE(Message().find(refusal), std::string::npos) << Message();
    EXPECT_NE(Message().find("Nothing was changed."), std::string::npos) << Message();
    EXPECT_EQ(GameFiles(), before);
    EXPECT_FALSE(Restore());
    EXPECT_NE(Message().find(refusal), std::string::npos) << Message();
  }
}

// An earlier release saved no configuration: what the game folder's holds
// may be that release's size, and is never saved as the game's own. The undo
// leaves its size, and says so.
TEST_F(ProvenBackupsTest, AnEarlierReleasesBackupsNeverTakeTheConfigurationForTheGamesOwn) {
  auto original = GameFiles();
  ASSERT_TRUE(Patch({1024, 768})) << Message();
  ASSERT_TRUE(RemoveFile(game_ + "Backup/" + kBackupRecordName).ok());
  ASSERT_TRUE(RemoveFile(game_ + "Backup/" + kConfigName).ok());

  ASSERT_TRUE(Patch({1280, 720})) << Message();
  EXPECT_FALSE(Exists(game_ + "Backup/" + kConfigName));
  BackupRecord record;
  const std::string recordPath = game_ + "Backup/" + kBackupRecordName;
  const std::vector<uint8_t> text = ReadBytes(recordPath);
  ASSERT_TRUE(BackupRecord::Parse({text.begin(), text.end()}, recordPath, record).ok());
  EXPECT_EQ(record.Find(kConfigName), nullptr);
  ASSERT_TRUE(Patch({1920, 1080})) << Message();
  EXPECT_FALSE(Exists(game_ + "Backup/" + kConfigName));

  ASSERT_TRUE(Restore()) << Message();
  EXPECT_NE(std::find(reporter_.logs.begin(), reporter_.logs.end(),
                      std::string("Put back ") + kConfigName +
                          ": no backup, its screen size stays as it is\n"),
            reporter_.logs.end());
  auto restored = GameFiles();
  const std::vector<uint8_t> config = restored[kConfigName];
  EXPECT_NE(std::string(config.begin(), config.end()).find("Screen Width=1920"), std::string::npos);
  restored.erase(kConfigName);
  original.erase(kConfigName);
  EXPECT_EQ(restored, original);
}

// A first run keeps each game file that every run replaces as its backup,
// under a second name, where a copy would cost its bytes; the configuration,
// which the game writes into, is copied. Every one of them is replaced, at
// the game's own size too, where some would hold their new content already,
// so that no game file stays its backup.
TEST_F(ProvenBackupsTest, AFirstRunKeepsTheGamesOwnFilesAsTheirBackups) {
  const auto held = [this](const char* name) { return folder_.Path(name); };
  const std::string exe = game_ + kExecutableName;
  const std::string config = game_ + kConfigName;
  // Second names of the game's own files, which stay with them.
  std::filesystem::create_hard_link(std::filesystem::u8path(exe),
                                    std::filesystem::u8path(held("exe")));
  std::filesystem::create_hard_link(std::filesystem::u8path(config),
                                    std::filesystem::u8path(held("cfg")));

  ASSERT_TRUE(Patch({800, 600})) << Message();

  const std::string backups = game_ + kBackupFolderName;
  bool same = false;
  ASSERT_TRUE(IsSameFile(backups + kExecutableName, held("exe"), same).ok());
  EXPECT_TRUE(same) << "the executable's backup is a copy";
  ASSERT_TRUE(IsSameFile(backups + kConfigName, held("cfg"), same).ok());
  EXPECT_FALSE(same) << "the configuration's backup is the game's file";
  for (const GameFile& file : kBackupSet) {
    ASSERT_TRUE(IsSameFile(game_ + file.folder + file.name, backups + file.name, same).ok());
    EXPECT_FALSE(same) << file.name << " is still its backup";
  }
  ASSERT_TRUE(Patch()) << Message();
  ASSERT_TRUE(Restore()) << Message();
  EXPECT_EQ(ReadBytes(exe), ReadBytes(held("exe")));
}

// A run repeated at the same size finds every game file holding what it would
// write, and leaves them as they are; another size replaces them.
TEST_F(ProvenBackupsTest, ARunRepeatedAtTheSameSizeRewritesNothing) {
  ASSERT_TRUE(Patch()) << Message();
  const std::string exe = game_ + kExecutableName;
  const std::string background = game_ + kBackgroundFolder + kBackgroundNames[0];
  const auto before = GameFiles();
  // Second names that stay with the files as they are now.
  std::filesystem::create_hard_link(std::filesystem::u8path(exe),
                                    std::filesystem::u8path(folder_.Path("exe")));
  std::filesystem::create_hard_link(std::filesystem::u8path(background),
                                    std::filesystem::u8path(folder_.Path("bg")));

  ASSERT_TRUE(Patch()) << Message();

  EXPECT_EQ(GameFiles(), before);
  bool same = false;
  ASSERT_TRUE(IsSameFile(exe, folder_.Path("exe"), same).ok());
  EXPECT_TRUE(same) << "the executable was written again";
  ASSERT_TRUE(IsSameFile(background, folder_.Path("bg"), same).ok());
  EXPECT_TRUE(same) << "the background was written again";

  ASSERT_TRUE(Patch({1024, 768})) << Message();
  ASSERT_TRUE(IsSameFile(exe, folder_.Path("exe"), same).ok());
  EXPECT_FALSE(same);
}

}  // namespace
}  // namespace mwp
