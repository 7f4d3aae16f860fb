#pragma once

// The POSIX calls that more than one part of the file layer makes, each once.
//
//   NotAFileStatus    the refusal of a pipe, a device or a socket
//   OpenRegularFile   a regular file opened for reading without waiting

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/Status.h"

namespace mwp {

// A pipe, a device or a socket where a file is expected.
Status NotAFileStatus(const std::string& what, const std::string& path, mode_t mode);

// Opens `path` for reading without ever waiting (a pipe with no writer would
// block an ordinary open) and accepts only a regular file, whose length is
// returned in `size`. The descriptor is the caller's.
Status OpenRegularFile(const std::string& path, const std::string& what, int& fd, uint64_t& size);

}  // namespace mwp
