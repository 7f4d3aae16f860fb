#include "patch/GameConfig.h"

#include <vector>

#include "patch/GameFileKinds.h"
#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "patch/RunMessages.h"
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

namespace {

// The configuration `path` with the screen size of `backup` (the bytes of its
// backup; a key that the backup lacks goes), everything else kept. The new
// file takes the mode of the file `modeFrom` when that is given (a read-only
// mark that the run dropped comes back from the backup), and otherwise drops
// the read-only mark.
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

// A configuration that the tool made, the game having none: the screen size
// goes, and so does the file (`removed`) when nothing else was added to it
// since.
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

// Any readable file: the game keeps its settings there, and the tool's size
// shows nothing of whose it is.
Status ProveConfig(const CheckedFile&, const std::string&) { return Status::Ok(); }

// The game's own configuration always gets the size, made where it has
// none; Windows' copy of it, where Windows made one.
Status StageConfig(RunStaging& run, const CheckedFile& file) {
  if (!file.file->inVirtualStore) return StageGameConfig(file.game, run.target, run.staged);
  if (IsGoneFromVirtualStore(file)) run.reporter.Log(VirtualStoreCopyGoneLine(file.game));
  if (!file.gameExists) return Status::Ok();
  run.reporter.Log("Storing the size in Windows' copy of the configuration too: " + file.game +
                   "\n");
  return StageGameConfig(file.game, run.target, run.staged);
}

// The undo puts back only the screen size, since the game keeps its other
// settings in the file.
Status UndoConfig(UndoStaging& undo, const CheckedFile& file) {
  const std::string relative = undo.Relative(file);
  const CheckedFile& ownConfig = undo.checked.Of(kConfigName);
  if (IsGoneFromVirtualStore(file)) {
    undo.doneLines.push_back(VirtualStoreCopyGoneLine(file.game));
    return Status::Ok();
  }
  if (file.file->inVirtualStore && file.pristine == CheckedFile::Pristine::kNone &&
      file.gameExists && ownConfig.pristine == CheckedFile::Pristine::kInBackup) {
    // A copy that Windows made after the first run: the game's own size is
    // the one its folder's configuration had then.
    undo.doneLines.push_back("Put back " + relative + ": screen size of " + kBackupFolderName +
                             kConfigName + " put back\n");
    return StageRestoredConfig(file.game, ownConfig.bytes, "", undo.staged);
  }
  if (file.pristine == CheckedFile::Pristine::kNone) {
    if (undo.checked.record.Find(file.file->name) != nullptr && file.gameExists &&
        !file.file->inVirtualStore) {
      // The tool made it, the game having none.
      bool removed = true;
      Status status = StageConfigWithoutScreenSize(file.game, undo.staged, removed);
      undo.doneLines.push_back(
          (removed ? "Removed " + relative : "Removed the screen size from " + relative) +
          ": the game had none before this tool made it\n");
      return status;
    }
    if (file.gameExists) {
      undo.doneLines.push_back("Put back " + relative +
                               ": no backup, its screen size stays as it is\n");
    }
    return Status::Ok();
  }
  if (file.gameExists) {
    undo.doneLines.push_back("Put back " + relative + ": screen size put back\n");
    // With the mode of its backup, which is the game's own: a read-only
    // mark that the run dropped comes back.
    return StageRestoredConfig(file.game, file.bytes, file.backup, undo.staged);
  }
  // A configuration that has gone comes back whole, with its backup's mode.
  undo.doneLines.push_back("Put back " + relative + "\n");
  NewFileTraits traits;
  traits.modeFrom = file.backup;
  return undo.staged.AddContents(file.game, file.bytes.data(), file.bytes.size(), traits);
}

}  // namespace

const GameFileRules kConfigRules = {ProveConfig, StageConfig, UndoConfig};

}  // namespace mwp
