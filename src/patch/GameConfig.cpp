#include "patch/GameConfig.h"

#include <vector>

#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/StagedFiles.h"
#include "platform/Files.h"

namespace mwp {

Status StageGameConfig(const std::string& path, TargetResolution target, AtomicFileWriter& writer) {
  PathKind kind = PathKind::kMissing;
  Status status = QueryPathKind(path, kind);
  if (!status.ok()) return status;
  std::string contents;
  if (kind != PathKind::kMissing) {
    std::vector<uint8_t> bytes;
    status = ReadWholeFile(path, bytes, kLongestGameFile);
    if (!status.ok()) return status;
    contents.assign(bytes.begin(), bytes.end());
  }
  contents =
      SetProfileString(contents, kOptionsSection, kScreenWidthKey, std::to_string(target.width));
  contents =
      SetProfileString(contents, kOptionsSection, kScreenHeightKey, std::to_string(target.height));
  return StageConfigContents(contents, writer);
}

Status StageConfigContents(const std::string& contents, AtomicFileWriter& writer) {
  Status status = StageContents(contents.data(), contents.size(), writer);
  if (!status.ok()) return status;
  // A read-only file would keep the old size and the game would start in a
  // mode the patched executable no longer fits. The new file takes over the
  // old one's mode, mark included, so the mark goes here.
  status = NamingDestination(ClearReadOnlyMark(writer.temporaryPath()), writer);
  if (!status.ok()) writer.Discard();
  return status;
}

}  // namespace mwp
