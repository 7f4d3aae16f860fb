#pragma once

#include <string>

#include "base/RunReporter.h"
#include "formats/GameScreen.h"

namespace mwp {

// What the user chose, as the front end hands it to the run.
struct PatchRequest {
  std::string gameFolder;  // ends in a separator
  TargetResolution size;
  bool fullscreen = true;
};

// The whole run behind "Apply". Returns true when every step succeeded and the
// run logged "Done!\n"; false after a refusal or a failure, which has then been
// reported through `reporter`.
bool RunPatch(const PatchRequest& request, RunReporter& reporter);

// The same run for a caller that holds the lock of request.gameFolder already
// (see GameFolderLockTries in patch/RunPreparation.h) and keeps it until this
// returns.
bool RunPatchUnderLock(const PatchRequest& request, RunReporter& reporter);

// The run's refusals that come before it looks at the size: the folder's files
// that cannot be found, and the game's archive not yet extracted. For a front
// end whose choice may name no size (the dialog's list), which refuses that
// choice between these and RunPatchUnderLock, under the same lock, so that its
// message comes where the run's order puts it. True when none applies; a
// refusal has been shown.
bool CheckFolderBeforeTheSize(const std::string& gameFolder, RunReporter& reporter);

}  // namespace mwp
