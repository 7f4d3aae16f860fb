#include "patch/GameConfig.h"

#include <vector>

#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/StagedFiles.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"

namespace mwp {
namespace {

constexpr const char* kScreenSizeKeys[] = {kScreenWidthKey, kScreenHeightKey};

// The configuration's text. A run may find none and makes one; the undo
// stages only a configuration that its checks found, and one that has gone
// since is an error.
enum class WhenMissing { kEmpty, kError };
Status ReadConfig(const std::string& path, WhenMissing whenMissing, std::string& contents) {
  contents.clear();
  if (whenMissing == WhenMissing::kEmpty) {
    PathKind kind = PathKind::kMissing;
    Status status = QueryPathKind(path, kind);
    if (!status.ok() || kind == PathKind::kMissing) return status;
  }
  std::vector<uint8_t> bytes;
  Status status = ReadWholeFile(path, bytes, kLongestGameFile);
  contents.assign(bytes.begin(), bytes.end());
  return status;
}

std::string WithoutScreenSize(std::string contents) {
  for (const char* key : kScreenSizeKeys)
    contents = RemoveProfileKey(contents, kOptionsSection, key);
  return contents;
}

}  // namespace

Status StageGameConfig(const std::string& path, TargetResolution target, StagedFiles& staged) {
  std::string contents;
  Status status = ReadConfig(path, WhenMissing::kEmpty, contents);
  if (!status.ok()) return status;
  contents =
      SetProfileString(contents, kOptionsSection, kScreenWidthKey, std::to_string(target.width));
  contents =
      SetProfileString(contents, kOptionsSection, kScreenHeightKey, std::to_string(target.height));
  return staged.AddContents(path, contents.data(), contents.size(), {ReadOnlyMark::kDropped});
}

Status StageRestoredConfig(const std::string& path, const std::vector<uint8_t>& backup,
                           const std::string& modeFrom, StagedFiles& staged) {
  const std::string saved(backup.begin(), backup.end());
  std::string contents;
  Status status = ReadConfig(path, WhenMissing::kError, contents);
  if (!status.ok()) return status;
  for (const char* key : kScreenSizeKeys) {
    std::string value;
    contents = GetProfileString(saved, kOptionsSection, key, value)
                   ? SetProfileString(contents, kOptionsSection, key, value)
                   : RemoveProfileKey(contents, kOptionsSection, key);
  }
  NewFileTraits traits;
  traits.mark = modeFrom.empty() ? ReadOnlyMark::kDropped : ReadOnlyMark::kCarried;
  traits.modeFrom = modeFrom;
  return staged.AddContents(path, contents.data(), contents.size(), traits);
}

Status StageConfigWithoutScreenSize(const std::string& path, StagedFiles& staged, bool& removed) {
  std::string contents;
  Status status = ReadConfig(path, WhenMissing::kError, contents);
  if (!status.ok()) return status;
  contents = WithoutScreenSize(contents);
  const std::string madeByTheTool = WithoutScreenSize(
      SetProfileString(SetProfileString("", kOptionsSection, kScreenSizeKeys[0], "0"),
                       kOptionsSection, kScreenSizeKeys[1], "0"));
  removed = contents.empty() || contents == madeByTheTool;
  if (removed) {
    staged.AddRemoval(path);
    return Status::Ok();
  }
  return staged.AddContents(path, contents.data(), contents.size(), {ReadOnlyMark::kDropped});
}

}  // namespace mwp
