#include "patch/WritabilityChecks.h"

#include "patch/PristineCopies.h"
#include "patch/RunMessages.h"
#include "platform/FilePaths.h"
#include "platform/FileReplacement.h"

namespace mwp {

// A file that another program holds is named as the player knows it, `shown`.
Status CheckReplaceableFile(const std::string& path, ReadOnlyMark mark, const std::string& shown) {
  return InUse(CheckReplaceable(path, mark), shown);
}

// The game file will be replaced, or removed, by a rename or an unlink.
Status CheckReplaceableGameFile(const CheckedFile& checked) {
  if (checked.gameKind == PathKind::kMissing) return Status::Ok();
  const bool isConfig = checked.file->kind == GameFileKind::kConfig;
  // A read-only configuration loses its mark, which is no refusal; but the
  // screen size can be stored in nothing but a file.
  if (isConfig && !checked.gameExists) return NoFileStatus(checked.game, checked.gameKind);
  return CheckReplaceableFile(checked.game,
                              isConfig ? ReadOnlyMark::kDropped : ReadOnlyMark::kCarried,
                              FileNameOf(checked.game));
}

Status CheckFolders(const std::set<std::string>& folders) {
  for (const std::string& folder : folders) {
    Status status = CheckFolderWritable(folder);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace mwp
