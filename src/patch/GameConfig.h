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
// or keys are created when missing and all its other content is kept. The new
// file carries no read-only mark; the caller clears the mark of the old one
// before publishing, and it is not set again. An error names the file and the
// reason.
Status StageGameConfig(const std::string& path, TargetResolution target, AtomicFileWriter& writer);

// Writes `contents` into `writer` (opened and finished here, published by the
// caller) as a new configuration file without the read-only mark, which the
// new file would otherwise take over from the one it replaces.
Status StageConfigContents(const std::string& contents, AtomicFileWriter& writer);

}  // namespace mwp
