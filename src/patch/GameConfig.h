#pragma once

// Stores the chosen screen size in the game's configuration file, so that the
// game starts in the mode its patched executable expects.

#include <cstdint>
#include <string>

#include "base/Status.h"
#include "formats/GameScreen.h"

namespace mwp {

class AtomicFileWriter;

// Where the game's configuration keeps the screen size.
inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kScreenWidthKey[] = "Screen Width";
inline constexpr char kScreenHeightKey[] = "Screen Height";

// Writes into `writer` (opened and finished here, published by the caller) the
// configuration file `path` with "Screen Width" and "Screen Height" of section
// "Options" set to the decimal text of the target's width and height: the file, section
// or keys are created when missing and all its other content is kept. The
// writer is one that drops the read-only mark (ReadOnlyMark::kDropped): a
// read-only file would keep the old size, and the game would start in a mode
// that the patched executable no longer fits. An error names the file and the
// reason.
Status StageGameConfig(const std::string& path, TargetResolution target, AtomicFileWriter& writer);

}  // namespace mwp
