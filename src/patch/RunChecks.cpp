#include "patch/RunChecks.h"

#include <cstdio>
#include <vector>

#include "exepatch/ExePatcher.h"
#include "formats/Frame16.h"
#include "formats/Seq16.h"
#include "patch/Backups.h"
#include "platform/Files.h"

namespace mwp {
namespace {

Status CheckExecutableLength(const std::string& path) {
  StdioFile file;
  Status status = OpenForReading(path, file);
  if (!status.ok()) return status;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return ErrnoStatus("Can't read", path);
  const long size = std::ftell(file.get());
  if (size < 0) return ErrnoStatus("Can't read", path);
  if (static_cast<uint64_t>(size) < kExpectedMinimumExecutableSize) {
    return Status::Error(path + " is not the expected Morvessan.exe: it is " +
                         std::to_string(size) + " bytes long, at least " +
                         std::to_string(kExpectedMinimumExecutableSize) + " expected");
  }
  return Status::Ok();
}

// An image record, or a background's sequence header and record, that reads
// without damage.
Status CheckImage(const std::string& path, bool background) {
  std::vector<uint8_t> bytes;
  Status status = ReadWholeFile(path, bytes);
  if (!status.ok()) return status;
  Frame16 image;
  Seq16Header header;
  status = background ? ReadSeq16FromBytes(bytes.data(), bytes.size(), header, image)
                      : ReadFrame16FromBytes(bytes, image);
  if (!status.ok()) return status.WithContext(path + ": ");
  return Status::Ok();
}

Status Refusal(const Status& status) {
  return Status::Error("Error! " + status.message() + ". Nothing was changed.");
}

// The files that every run replaces, and must therefore be able to write.
bool IsReplacedByEveryRun(const GameFile& file) {
  return file.kind != GameFileKind::kImage || std::string(file.name) == kHudTextWindowTop ||
         std::string(file.name) == kHudTextWindowBottom;
}

bool IsRequired(const GameFile& file) {
  return file.kind == GameFileKind::kExecutable || file.kind == GameFileKind::kBackground ||
         std::string(file.name) == kHudTextWindowTop ||
         std::string(file.name) == kHudTextWindowBottom;
}

// What both a patch run and a restore replace: a game file and its backup.
struct Pair {
  std::string game;
  std::string backup;
  PathKind gameKind = PathKind::kMissing;
  PathKind backupKind = PathKind::kMissing;
};

// Looks both up; refuses a backup that is no file or is the game file itself.
Status CheckPair(const std::string& gameFolder, const GameFile& file, Pair& pair) {
  pair.game = GamePath(gameFolder, file);
  pair.backup = BackupPath(gameFolder, file);
  Status status = QueryPathKind(pair.game, pair.gameKind);
  if (status.ok()) status = QueryPathKind(pair.backup, pair.backupKind);
  if (!status.ok()) return Refusal(status);
  if (pair.backupKind != PathKind::kMissing && pair.backupKind != PathKind::kFile) {
    return Refusal(
        Status::Error(pair.backup + " is no file, so it can't hold the backup of " + pair.game));
  }
  bool same = false;
  status = IsSameFile(pair.game, pair.backup, same);
  if (!status.ok()) return Refusal(status);
  if (same) {
    return Refusal(Status::Error(pair.backup + " is the very file " + pair.game +
                                 " (a link), not a copy of it: patching one would change the "
                                 "other. Put a copy of the game's own file there"));
  }
  const bool isConfig = std::string(file.name) == kConfigName;
  if (isConfig && pair.gameKind != PathKind::kMissing && pair.gameKind != PathKind::kFile) {
    return Refusal(
        Status::Error(pair.game + " is no file, so the screen size can't be stored in it"));
  }
  return Status::Ok();
}

Status CheckGameFile(const std::string& gameFolder, const GameFile& file) {
  Pair pair;
  Status status = CheckPair(gameFolder, file, pair);
  if (!status.ok()) return status;
  const std::string& game = pair.game;
  const std::string& backup = pair.backup;
  const PathKind gameKind = pair.gameKind;
  const PathKind backupKind = pair.backupKind;
  const bool isConfig = std::string(file.name) == kConfigName;
  if (backupKind == PathKind::kMissing && gameKind == PathKind::kMissing) {
    if (!IsRequired(file)) return Status::Ok();
    return Status::Error("Error! " + game + " not found, and " + backup +
                         " holds no backup of it!");
  }
  const std::string& pristine = backupKind == PathKind::kFile ? backup : game;
  status = CheckPristineCopy(pristine, file.kind);
  if (!status.ok()) return Refusal(status);

  if (!isConfig && IsReplacedByEveryRun(file) && gameKind != PathKind::kMissing) {
    status = CheckWritable(game);
    if (!status.ok()) return Refusal(status);
  }
  return Status::Ok();
}

}  // namespace

Status CheckPristineCopy(const std::string& path, GameFileKind kind) {
  switch (kind) {
    case GameFileKind::kExecutable:
      return CheckExecutableLength(path);
    case GameFileKind::kImage:
      return CheckImage(path, false);
    case GameFileKind::kBackground:
      return CheckImage(path, true);
    case GameFileKind::kText: {
      StdioFile file;
      return OpenForReading(path, file);
    }
  }
  return Status::Ok();
}

Status CheckBackupsBeforeRestore(const std::string& gameFolder) {
  for (const GameFile& file : kBackupSet) {
    Pair pair;
    Status status = CheckPair(gameFolder, file, pair);
    if (!status.ok()) return status;
    if (pair.backupKind == PathKind::kMissing) continue;
    status = CheckPristineCopy(pair.backup, file.kind);
    if (status.ok() && pair.gameKind != PathKind::kMissing &&
        std::string(file.name) != kConfigName) {
      status = CheckWritable(pair.game);
    }
    if (!status.ok()) return Refusal(status);
  }
  return Status::Ok();
}

Status CheckGameFolderBeforeChanges(const std::string& gameFolder) {
  for (const GameFile& file : kBackupSet) {
    Status status = CheckGameFile(gameFolder, file);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace mwp
