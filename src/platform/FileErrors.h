#pragma once

// The errors of the file layer, in the words of the system that made them.
//
//   SystemReason   the system's text for an errno value
//   ErrnoStatus    "<what> <path>: <reason>" from the current errno
//   NotAFile, NotAFileReason
//                  the one wording of a path that names no file

#include <string>

#include "base/Status.h"

namespace mwp {

// The system's text for an errno value, e.g. "Permission denied".
std::string SystemReason(int errorNumber);

// "<what> <path>: <reason>" from the current errno.
Status ErrnoStatus(const std::string& what, const std::string& path);

// What stands where a file should be.
enum class NotAFile { kFolder, kNamedPipe, kDevice, kSocket, kDeviceOrPipe, kOther };
// "it is a folder, not a file", and the like: every refusal of a path that
// names no file says so in these words, whichever system and step finds it.
std::string NotAFileReason(NotAFile what);

}  // namespace mwp
