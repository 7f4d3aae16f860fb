#pragma once

// Whole files copied through the file layer's writer, for tests that set up or
// check copies and backups. A run stages its copies itself (AtomicFileWriter::CopyFrom)
// and publishes them together.

#include <string>

#include "base/Status.h"
#include "platform/AtomicFileWriter.h"

namespace mwp::testing_support {

// Copies `source` over `destination`, complete or not at all (temporary name +
// rename).
Status CopyFileAtomically(const std::string& source, const std::string& destination);

// Copies the game file to the backup path unless a backup is there already.
// A missing game file leaves the backup absent (no error).
Status BackupIfMissing(const std::string& gameFile, const std::string& backupPath);

}  // namespace mwp::testing_support
