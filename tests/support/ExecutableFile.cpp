/*
 * Patches an executable within its own file: all bytes are read into memory, changed there by
 * PatchExecutableBytes and written back from offset 0 through the same handle. The first failing
 * step returns its status, so a failed read or patch writes nothing.
 */
#include "support/ExecutableFile.h"

#include <cstdint>
#include <vector>

#include "exepatch/ExePatcher.h"
#include "support/RandomAccessFile.h"

namespace mwp::testing_support {

Status PatchExecutableFile(const std::string& path, TargetResolution target, bool fullscreen) {
  RandomAccessFile exe;
  Status status = exe.Open(path);
  if (!status.ok()) return status;
  uint64_t size = 0;
  status = exe.Size(size);
  if (!status.ok()) return status;
  std::vector<uint8_t> bytes(size);
  status = exe.ReadAt(0, bytes.data(), bytes.size());
  if (!status.ok()) return status;

  status = PatchExecutableBytes(bytes, path, target, fullscreen);
  if (!status.ok()) return status;
  status = exe.WriteAt(0, bytes.data(), bytes.size());
  if (!status.ok()) return status;
  status = exe.Sync();
  if (!status.ok()) return status;
  return exe.Close();
}

}  // namespace mwp::testing_support
