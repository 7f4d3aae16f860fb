/*
 * Gets a game folder ready for work: takes its lock, finds its paths and sweeps out what a stopped
 * run left. The lock comes first, because the sweep can't tell a stopped run's temporary files
 * from those of a run still working. LockGameFolder may block, while GameFolderLockTries and
 * TidyGameFolderAtStart return at once when the lock is held. Failures to lock or to find the
 * paths are shown, except in TidyGameFolderAtStart, and failed removals are ignored.
 */
#include "patch/RunPreparation.h"

#include <set>
#include <vector>

#include "patch/GameFiles.h"
#include "patch/RunChecks.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FileReplacement.h"
#include "platform/FolderLock.h"
#include "platform/PathSeparator.h"

namespace mwp {
namespace {

// For a game file named a.dat the prefix .a.dat.tmp has 10 characters, so only names of 11 to 16
// go on to the digit test: .a.dat.tmp42 matches, .a.dat.tmp4x does not. The lower bound matters,
// since a bare prefix would pass the digit loop without a single digit.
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

void ShowLockFailure(const Status& status, RunReporter& reporter) {
  reporter.ShowMessage(LockFailureMessage(status));
}

}  // namespace

// The try comes before the blocking Acquire so that the log can say why the program is about to
// wait.
bool LockGameFolder(FolderLock& lock, const std::string& gameFolder, RunReporter& reporter) {
  GameFolderLockTries tries;
  switch (tries.TryOnce(lock, gameFolder, reporter)) {
    case GameFolderLockTries::Result::kTaken:
      return true;
    case GameFolderLockTries::Result::kFailed:
      return false;
    case GameFolderLockTries::Result::kBusy:
      break;
  }
  const Status status = lock.Acquire(gameFolder);
  if (status.ok()) return true;
  ShowLockFailure(status, reporter);
  return false;
}

// The same object has to serve all the tries of one wait: toldWaiting_ is what keeps a timer from
// logging the line at each tick, and it is never reset.
GameFolderLockTries::Result GameFolderLockTries::TryOnce(FolderLock& lock,
                                                         const std::string& gameFolder,
                                                         RunReporter& reporter) {
  bool busy = false;
  const Status status = lock.TryAcquire(gameFolder, busy);
  // A lock held by another run is not a failure: the status is then ok and only `busy` tells, so
  // both are tested.
  if (!status.ok()) {
    ShowLockFailure(status, reporter);
    return Result::kFailed;
  }
  if (!busy) return Result::kTaken;
  if (!toldWaiting_) {
    reporter.Log("Another run is working on this game folder; waiting for it to finish...\n");
    toldWaiting_ = true;
  }
  return Result::kBusy;
}

bool FindPathsOfGameFolder(const std::string& gameFolder, GameFolderPaths& paths,
                           RunReporter& reporter) {
  const Status status = FindGameFolderPaths(gameFolder, paths);
  if (status.ok()) return true;
  reporter.ShowMessage(RefusalMessage(status));
  return false;
}

namespace {

// A first run's backups, left by a run stopped before they became the
// backup folder: every file in it is the tool's.
void RemoveLeftoverFolder(const std::string& folder) {
  // `folder` must end in a separator, as names are appended to it directly. Nothing is done about
  // folders inside it, and if a file stays behind, the folder stays too.
  std::vector<std::string> names;
  if (!ListFolder(folder, names).ok()) return;
  for (const std::string& name : names) {
    // A backup keeps its game file's read-only mark, which Windows would let
    // stand in the way of the removal.
    (void)SetReadOnlyMark(folder + name, false);
    (void)RemoveFile(folder + name);
  }
  (void)RemoveEmptyFolder(folder);
}

}  // namespace

void RemoveLeftoverTemporaries(const GameFolderPaths& paths) {
  // A set, because many game files can share a folder, which is then listed once.
  std::set<std::string> folders = {paths.gameFolder, paths.backupFolder};
  for (const GameFolderPaths::Pair& pair : paths.files) {
    folders.insert(FolderOf(pair.game));
    folders.insert(FolderOf(pair.backup));
  }
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    // A folder that can't be listed is passed over, and the others are still swept.
    if (!ListFolder(folder, names).ok()) continue;
    for (const std::string& name : names) {
      if (!IsTemporaryName(name) && !IsOlderTemporaryName(name)) continue;
      // Only directly in the game folder is a temporary name opened as a folder and emptied; the
      // separator is added because RemoveLeftoverFolder needs it.
      if (folder == paths.gameFolder && DirExists(folder + name)) {
        RemoveLeftoverFolder(folder + name + MWP_SEP);
      } else {
        (void)RemoveFile(folder + name);
      }
    }
  }
}

bool HoldsCutOffSwap(const GameFolderPaths& paths) { return FileExists(paths.swapMark); }

void TidyGameFolderAtStart(const std::string& gameFolder, const std::string& whatCompletesIt,
                           RunReporter& reporter) {
  FolderLock lock;
  bool busy = false;
  // A failed lock is as silent as a busy one here: this tidying is optional, and a run that needs
  // the lock reports the failure itself.
  if (!lock.TryAcquire(gameFolder, busy).ok() || busy) return;
  GameFolderPaths paths;
  if (!FindGameFolderPaths(gameFolder, paths).ok()) return;
  if (HoldsCutOffSwap(paths)) reporter.Log(CutOffSwapAtStartLine(whatCompletesIt));
  RemoveLeftoverTemporaries(paths);
}

}  // namespace mwp
