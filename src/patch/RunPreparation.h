#pragma once

// What every run and every restore does first: take the game folder's lock,
// then clear away what an interrupted run left behind.

#include <string>

#include "base/RunReporter.h"
#include "patch/GameFolderPaths.h"
#include "platform/FolderLock.h"

namespace mwp {

// Takes the game folder's lock for a run; when another run holds it, says so
// on the log and waits. A failure is shown and gives false.
bool LockGameFolder(FolderLock& lock, const std::string& gameFolder, RunReporter& reporter);

// Takes the game folder's lock for a run without ever waiting, for a front end
// that stays responsive while another run holds it and tries again later
// (the dialog, on a timer). The first try that finds the lock held says so on
// the log, in LockGameFolder's words; a failure is shown.
class GameFolderLockTries {
 public:
  enum class Result { kTaken, kBusy, kFailed };
  Result TryOnce(FolderLock& lock, const std::string& gameFolder, RunReporter& reporter);

 private:
  bool toldWaiting_ = false;
};

// Finds the paths of the game folder's files (see GameFolderPaths.h); a
// failure is shown and gives false.
bool FindPathsOfGameFolder(const std::string& gameFolder, GameFolderPaths& paths,
                           RunReporter& reporter);

// Removes the temporary files that an interrupted run (a kill, a power cut)
// left beside the game files and in the backup folder, and the temporary
// folders that held a first run's backups before they became the backup
// folder. Only names of the temporary pattern are touched, and those of the
// game's files in the pattern that older versions of this tool used
// (".<name>.tmp" and up to six digits). Must be called with the folder's lock
// held, so that no running run's files are taken. A leftover that can't be
// removed is harmless and left.
void RemoveLeftoverTemporaries(const GameFolderPaths& paths);

// Whether a run or an undo was cut off while it swapped the game files: the
// mark of its swap is still there. Asked under the folder's lock, or the
// swap of a run that is working may be taken for one.
bool HoldsCutOffSwap(const GameFolderPaths& paths);

// What a front end does when it starts on a game folder, unless another run
// is working there: removes what interrupted runs left behind, and logs one
// line when a swap was cut off, ending in `whatCompletesIt` (for instance
// "Press Apply to complete it."). Says nothing else and never waits.
void TidyGameFolderAtStart(const std::string& gameFolder, const std::string& whatCompletesIt,
                           RunReporter& reporter);

}  // namespace mwp
