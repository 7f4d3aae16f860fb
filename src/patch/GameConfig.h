#pragma once

// The game's configuration file, as a run and an undo stage it: a run stores
// the chosen screen size in it, so that the game starts in the mode its
// patched executable expects; the undo takes the size out again, and
// everything else the game wrote there since stays.

#include <cstdint>
#include <string>
#include <vector>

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

// For the undo: stages the configuration file `path` with the screen size of
// `backup` (the bytes of its backup; a key that the backup lacks goes),
// everything else kept. The new file takes the mode of the file `modeFrom`
// when that is given (a read-only mark that the run dropped comes back from
// the backup), and otherwise drops the read-only mark.
Status StageRestoredConfig(const std::string& path, const std::vector<uint8_t>& backup,
                           const std::string& modeFrom, StagedFiles& staged);

// For the undo of a configuration that the tool made, the game having none:
// the screen size goes, and so does the file (`removed`) when nothing else was
// added to it since.
Status StageConfigWithoutScreenSize(const std::string& path, StagedFiles& staged, bool& removed);

}  // namespace mwp
