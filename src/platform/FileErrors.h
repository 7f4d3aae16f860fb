#pragma once

// The errors of the file layer, in the words of the system that made them.
//
//   SystemReason   the system's text for an errno value
//   ErrnoStatus    "<what> <path>: <reason>" from the current errno

#include <string>

#include "base/Status.h"

namespace mwp {

// The system's text for an errno value, e.g. "Permission denied".
std::string SystemReason(int errorNumber);

// "<what> <path>: <reason>" from the current errno.
Status ErrnoStatus(const std::string& what, const std::string& path);

}  // namespace mwp
