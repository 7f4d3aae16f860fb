#pragma once

// Text from the rest of the tool, on its way into the dialog's controls.

#include <wx/string.h>

#include <string>

namespace mwp {

// `text` is UTF-8, except that the paths in it are the bytes that the file
// system gave, and a folder's name need not be valid UTF-8. Each piece that is
// not valid UTF-8 shows as U+FFFD, so that the rest of a message still shows
// rather than nothing at all.
wxString ToDisplayText(const std::string& text);

// The same repair on the UTF-8 text itself: every maximal piece that is not
// valid UTF-8 becomes the three bytes of U+FFFD.
std::string WithInvalidUtf8Replaced(const std::string& text);

}  // namespace mwp
