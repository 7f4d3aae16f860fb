#include "exepatch/ExePatcher.h"

#include "exepatch/ExeCodePatches.h"
#include "exepatch/ExePatchTable.h"
#include "platform/Files.h"

namespace mwp {
namespace {

Status CheckLongEnough(const std::string& name, uint64_t size) {
  return CheckExecutableLength(size).WithContext(name + " is not the expected Morvessan.exe: ");
}

}  // namespace

Status PatchExecutable(const std::string& path, TargetResolution target, bool fullscreen) {
  RandomAccessFile exe;
  Status status = exe.Open(path);
  if (!status.ok()) return status;

  // Writing past the end would grow the file with zeros; a file this short is
  // some other program, so nothing at all is written to it.
  uint64_t size = 0;
  status = exe.Size(size);
  if (!status.ok()) return status;
  status = CheckLongEnough(path, size);
  if (!status.ok()) return status;

  // The table first: patch 11 covers four bytes that the table writes.
  status = ApplyExePatchTable(exe, target.width, target.height, fullscreen);
  if (!status.ok()) return status;
  status = WriteExeCodePatches(exe, target.width, target.height);
  if (!status.ok()) return status;
  return exe.Close();
}

Status PatchExecutableBytes(std::vector<uint8_t>& bytes, const std::string& name,
                            TargetResolution target, bool fullscreen) {
  Status status = CheckLongEnough(name, bytes.size());
  if (!status.ok()) return status;
  ExeBytes exe(bytes, name);
  // The table first: patch 11 covers four bytes that the table writes.
  status = ApplyExePatchTable(exe, target.width, target.height, fullscreen);
  if (!status.ok()) return status;
  return WriteExeCodePatches(exe, target.width, target.height);
}

}  // namespace mwp
