#pragma once

#include <optional>
#include <string>

#include "base/RunReporter.h"
#include "formats/GameScreen.h"

namespace mwp {

// What the user chose, as the front end hands it to the run.
struct PatchRequest {
  std::string gameFolder;     // ends in a separator
  bool hasSelection = false;  // false: no list entry selected
  // The chosen size as the front end read it; none when the selected entry
  // names no size, whose text `selectedEntry` keeps for the message.
  std::optional<TargetResolution> size;
  std::string selectedEntry;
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

}  // namespace mwp
