#pragma once

// What each system's half of the file layer gives the parts that are the same
// on every system (AtomicFileWriter.cpp, FileReplacement.cpp, FileReading.cpp), and nothing else
// sees.
//
//   LinkBeside      for KeepAside and AtomicFileWriter::LinkFrom
//   WriteStreamAt   for AtomicFileWriter::WriteAt
//   TooLongStatus   for ReadWholeFile, from FileReading.cpp

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/Status.h"

namespace mwp {

// Gives the file at `path` a second name, a hard link of the temporary
// pattern beside `beside` (in its folder), in `link`. When the file system
// keeps no hard links for it (FAT, exFAT, a file that is a mount point of its
// own, two file systems), `unsupported` is true and the error says why; the
// caller then makes a copy instead.
Status LinkBeside(const std::string& path, const std::string& beside, std::string& link,
                  bool& unsupported);

// Writes `size` bytes at `position` of a stream's file, over bytes already
// written, and leaves the stream where it was, at the end, for the next
// fwrite; 0 on success, else -1 with errno set where the system told why.
int WriteStreamAt(FILE* stream, uint64_t position, const void* data, size_t size);

// The refusal of ReadWholeFile for a file of `length` bytes, past `limit`.
Status TooLongStatus(const std::string& path, uint64_t length, uint64_t limit);

}  // namespace mwp
