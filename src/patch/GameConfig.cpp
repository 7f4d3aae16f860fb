#include "patch/GameConfig.h"

#include <vector>

#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/StagedFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"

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
  return StageContents(contents.data(), contents.size(), writer);
}

}  // namespace mwp
