#pragma once

// Reading and writing raw bytes on a stdio stream for the record code.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/Status.h"

namespace mwp {

// Reads exactly `count` bytes into `destination`; false when the stream ends first.
bool ReadExactly(FILE* stream, uint8_t* destination, size_t count);

// Appends exactly `count` bytes from the stream to `out`; false when the stream
// ends first. A count taken from a damaged file never makes it allocate more
// than the file holds: a seekable stream is measured first, any other one is
// read in chunks that grow the buffer only as the bytes arrive.
bool AppendExactly(FILE* stream, size_t count, std::vector<uint8_t>& out);

// Writes `count` bytes; an error carries the system's reason.
Status WriteAll(FILE* stream, const uint8_t* bytes, size_t count);

}  // namespace mwp
