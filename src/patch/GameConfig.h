#pragma once

// The game's configuration file, as a run and an undo stage it: a run stores
// the chosen screen size in it, so that the game starts in the mode its
// patched executable expects; the undo takes the size out again, and
// everything else the game wrote there since stays.

#include <cstdint>
#include <string>

#include "base/Status.h"
#include "formats/GameScreen.h"

namespace mwp {

class StagedFiles;

// Where the game's configuration keeps the screen size.
inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kScreenWidthKey[] = "Screen Width";
inline constexpr char kScreenHeightKey[] = "Screen Height";

// Stages into `staged` the configuration file `path` with "Screen Width" and
// "Screen Height" of section "Options" set to the decimal text of the target's
// width and height: the file, section or keys are created when missing and all
// its other content is kept. The new file drops the read-only mark
// (ReadOnlyMark::kDropped): a read-only file would keep the old size, and the
// game would start in a mode that the patched executable no longer fits. An
// error names the file and the reason.
Status StageGameConfig(const std::string& path, TargetResolution target, StagedFiles& staged);

// The configuration's rules as a kind of game file, the undo's among them,
// are kConfigRules (GameFileKinds.h).

}  // namespace mwp
