#pragma once

// Text for the person at the command line. The tool's texts are UTF-8; a
// Windows console shows bytes in its own code page, an "ö" as "Ã¶", so there
// text for a console goes to it as UTF-16. Text for a pipe or a file stays
// UTF-8, byte for byte, on every system.

#include <cstdio>
#include <string>

namespace mwp {

// Writes the UTF-8 `text` to `stream` (stdout or stderr) and flushes it; false
// when not all of it could be written.
bool WriteOutput(std::FILE* stream, const std::string& text);

}  // namespace mwp
