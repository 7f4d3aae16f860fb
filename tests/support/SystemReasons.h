#pragma once

// The reasons that the system gives for a failure, in its own words ("No such
// file or directory" on Linux, "File not found." under Windows), as the file
// layer passes them on. A test that a message carries the system's reason asks
// for it here instead of spelling one system's wording.

#include <string>
#include <vector>

#include "platform/FileReading.h"

namespace mwp::testing_support {

// The reason given when `missing`, which must not exist, is opened; a path
// below a missing folder gets the reason for that.
inline std::string ReasonForMissing(const std::string& missing) {
  std::vector<uint8_t> ignored;
  const std::string message = ReadWholeFile(missing, ignored).message();
  const size_t colon = message.rfind(": ");
  return colon == std::string::npos ? "(no reason given)" : message.substr(colon + 2);
}

}  // namespace mwp::testing_support
