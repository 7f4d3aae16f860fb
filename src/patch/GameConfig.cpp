#include "patch/GameConfig.h"

#include <vector>

#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "platform/Files.h"

namespace mwp {

Status UpdateGameConfig(const std::string& gameFolder, int32_t width, int32_t height) {
  const std::string path = gameFolder + kConfigName;

  std::string contents;
  if (FileExists(path)) {
    // A read-only file would keep the old size and the game would start in a
    // mode the patched executable no longer fits. The mark is not set again.
    bool readOnly = false;
    Status status = IsMarkedReadOnly(path, readOnly);
    if (!status.ok()) return status;
    if (readOnly) {
      status = ClearReadOnlyMark(path);
      if (!status.ok()) return status;
    }
    std::vector<uint8_t> bytes;
    status = ReadWholeFile(path, bytes);
    if (!status.ok()) return status;
    contents.assign(bytes.begin(), bytes.end());
  }
  // A folder under that name is left for the write below to refuse with its
  // own reason.

  contents = SetProfileString(contents, "Options", "Screen Width", std::to_string(width));
  contents = SetProfileString(contents, "Options", "Screen Height", std::to_string(height));
  return WriteFileAtomically(path, std::vector<uint8_t>(contents.begin(), contents.end()));
}

}  // namespace mwp
