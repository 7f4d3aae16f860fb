#include "patch/RunPreparation.h"

#include <set>
#include <vector>

#include "patch/GameFiles.h"
#include "patch/RunChecks.h"
#include "platform/Files.h"

namespace mwp {
namespace {

bool IsOlderTemporaryName(const std::string& name) {
  constexpr char kOldMarker[] = ".tmp";
  constexpr size_t kMaxDigits = 6;
  for (const GameFile& file : kBackupSet) {
    const std::string prefix = std::string(".") + file.name + kOldMarker;
    if (name.size() <= prefix.size() || name.size() > prefix.size() + kMaxDigits ||
        name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    bool digits = true;
    for (size_t i = prefix.size(); i < name.size(); ++i)
      digits = digits && name[i] >= '0' && name[i] <= '9';
    if (digits) return true;
  }
  return false;
}

}  // namespace

bool LockGameFolder(FolderLock& lock, const std::string& gameFolder, RunReporter& reporter) {
  bool busy = false;
  Status status = lock.TryAcquire(gameFolder, busy);
  if (status.ok() && busy) {
    reporter.Log("Another run is working on this game folder; waiting for it to finish...\n");
    status = lock.Acquire(gameFolder);
  }
  if (status.ok()) return true;
  reporter.ShowMessage("Error! " + status.message());
  return false;
}

bool FindPathsOfGameFolder(const std::string& gameFolder, GameFolderPaths& paths,
                           RunReporter& reporter) {
  const Status status = FindGameFolderPaths(gameFolder, paths);
  if (status.ok()) return true;
  reporter.ShowMessage(RefusalMessage(status));
  return false;
}

void RemoveLeftoverTemporaries(const GameFolderPaths& paths) {
  std::set<std::string> folders = {paths.gameFolder, paths.backupFolder};
  for (const GameFolderPaths::Pair& pair : paths.files) {
    folders.insert(FolderOf(pair.game));
    folders.insert(FolderOf(pair.backup));
  }
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    if (!ListFolder(folder, names).ok()) continue;
    for (const std::string& name : names) {
      if (IsTemporaryName(name) || IsOlderTemporaryName(name)) {
        (void)RemoveFile(folder + name);
      }
    }
  }
}

}  // namespace mwp
