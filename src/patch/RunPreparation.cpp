#include "patch/RunPreparation.h"

#include <set>
#include <vector>

#include "patch/GameFiles.h"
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

void RemoveLeftoverTemporaries(const std::string& gameFolder) {
  std::set<std::string> folders = {gameFolder, gameFolder + kBackupFolderName};
  for (const GameFile& file : kBackupSet) folders.insert(gameFolder + file.folder);
  const std::string store = VirtualStorePath(gameFolder + kConfigName);
  if (!store.empty()) folders.insert(FolderOf(store));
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
