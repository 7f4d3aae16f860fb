#include "exepatch/ExePatcher.h"

#include "exepatch/ExeCodePatches.h"
#include "exepatch/ExePatchTable.h"

namespace mwp {
namespace {

Status CheckLongEnough(const std::string& name, uint64_t size) {
  return CheckExecutableLength(size).WithContext(name + " is not the expected Morvessan.exe: ");
}

}  // namespace

Status PatchExecutableBytes(std::vector<uint8_t>& bytes, const std::string& name,
                            TargetResolution target, bool fullscreen) {
  // Bytes this few are some other program: nothing at all is changed in them.
  Status status = CheckLongEnough(name, bytes.size());
  if (!status.ok()) return status;
  ExeBytes exe(bytes, name);
  // The table first: patch 11 covers four bytes that the table writes.
  status = ApplyExePatchTable(exe, target.width, target.height, fullscreen);
  if (!status.ok()) return status;
  return WriteExeCodePatches(exe, target.width, target.height);
}

}  // namespace mwp
