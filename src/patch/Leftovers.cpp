/*
 * Deletes temporary files, named in the current or an older pattern, from the folders a run
 * touches, passing over folders it can't list and files it can't remove.
 */
#include "patch/Leftovers.h"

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
    // One to six characters must follow the prefix, so the digit test never sees an empty suffix:
    // ".Morvessan.CFG.tmp42" matches, ".Morvessan.CFG.tmp" doesn't.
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

void RemoveLeftoverTemporaries(const std::string& gameFolder) {
  // Names are appended directly, so gameFolder must end in a separator; the set keeps shared
  // folders from being listed twice.
  std::set<std::string> folders = {gameFolder, gameFolder + kBackupFolderName};
  for (const GameFile& file : kBackupSet) folders.insert(gameFolder + file.folder);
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
