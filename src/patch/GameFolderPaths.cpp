#include "patch/GameFolderPaths.h"

#include "platform/NameLookup.h"
#include "platform/ProtectedFolders.h"

namespace mwp {

namespace {

// The game never reads the backup folder: of two spellings there, the
// question is which one this tool would take.
constexpr char kToolReads[] = "this tool";

}  // namespace

const GameFolderPaths::Pair& GameFolderPaths::Of(const char* name) const {
  for (const Pair& pair : files) {
    if (std::string(pair.file->name) == name) return pair;
  }
  // Every name asked for is one of kBackupSet, which `files` follows.
  return files.front();
}

Status FindGameFolderPaths(const std::string& gameFolder, GameFolderPaths& paths) {
  paths = GameFolderPaths{};
  paths.gameFolder = gameFolder;
  Status status = FindAsTheGameDoes(gameFolder, kArchiveName, paths.archive);
  if (status.ok()) status = FindAsTheGameDoes(gameFolder, kBackupFolderName, paths.backupFolder);
  if (status.ok())
    status = FindAsTheGameDoes(paths.backupFolder, kBackupRecordName, paths.record, kToolReads);
  if (status.ok())
    status = FindAsTheGameDoes(paths.backupFolder, kSwapMarkName, paths.swapMark, kToolReads);
  for (const GameFile& file : kBackupSet) {
    GameFolderPaths::Pair pair;
    pair.file = &file;
    if (status.ok()) {
      status = FindAsTheGameDoes(gameFolder, std::string(file.folder) + file.name, pair.game);
    }
    if (status.ok())
      status = FindAsTheGameDoes(paths.backupFolder, file.name, pair.backup, kToolReads);
    paths.files.push_back(std::move(pair));
  }
  if (!status.ok()) return status;
  // Windows' copy follows the game's configuration wherever that was found.
  const std::string store = VirtualStorePath(paths.Of(kConfigName).game);
  if (store.empty()) return Status::Ok();
  GameFolderPaths::Pair pair;
  pair.file = &kVirtualStoreConfig;
  pair.game = store;
  status = FindAsTheGameDoes(paths.backupFolder, kVirtualStoreConfig.name, pair.backup, kToolReads);
  paths.files.push_back(std::move(pair));
  return status;
}

}  // namespace mwp
