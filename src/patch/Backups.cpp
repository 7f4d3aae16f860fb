#include "patch/Backups.h"

#include <utility>

#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"

namespace mwp {

namespace {

Status CantCreateBackupFolder(const std::string& folder, const Status& status) {
  return Status::Error(status.kind(),
                       "Can't create directory: " + folder + " (" + status.reason() + ")",
                       status.reason());
}

}  // namespace

NewBackups::NewBackups(std::string backupFolder, Before before)
    : backupFolder_(std::move(backupFolder)), before_(before) {}

std::string NewBackups::CurrentFolder() const {
  return !InNewFolder() || renamed_ ? backupFolder_ : newFolder_;
}

Status NewBackups::Prepare(const std::string& name, const std::string& modeFrom,
                           NewFileTraits& traits) {
  if (InNewFolder() && newFolder_.empty()) {
    Status status = MakeTemporaryFolderBeside(backupFolder_, newFolder_);
    if (!status.ok()) return CantCreateBackupFolder(backupFolder_, status);
  }
  names_.push_back(name);
  traits.modeFrom = modeFrom;
  // Named where it will be, whichever folder it is written into.
  traits.shownAs = backupFolder_ + name;
  return Status::Ok();
}

Status NewBackups::Add(const std::string& name, const std::vector<uint8_t>& bytes,
                       const std::string& modeFrom) {
  NewFileTraits traits;
  Status status = Prepare(name, modeFrom, traits);
  if (!status.ok()) return status;
  return staged_.AddContents(CurrentFolder() + name, bytes.data(), bytes.size(), traits);
}

Status NewBackups::AddBackupOf(const std::string& name, const std::string& source,
                               const std::vector<uint8_t>& bytes, const std::string& modeFrom,
                               Made made) {
  NewFileTraits traits;
  Status status = Prepare(name, modeFrom, traits);
  if (!status.ok()) return status;
  const std::string destination = CurrentFolder() + name;
  return made == Made::kSecondName ? staged_.AddSecondNameOf(destination, source, bytes, traits)
                                   : staged_.AddCopyOf(destination, source, bytes, traits);
}

Status NewBackups::Publish() {
  PublishOutcome outcome;
  Status status = staged_.PublishAll(outcome);
  if (!status.ok() || !InNewFolder() || newFolder_.empty()) return status;
  // An empty backup folder gives way to the new one; a folder that is not
  // empty (filled since the checks) is never removed, and the rename fails.
  if (before_ == Before::kEmpty) {
    status = RemoveEmptyFolder(backupFolder_);
    emptyFolderGone_ = status.ok();
  }
  if (status.ok()) status = RenameFolderTo(newFolder_, backupFolder_);
  if (!status.ok()) return CantCreateBackupFolder(backupFolder_, status);
  renamed_ = true;
  // The folder's new name on disk before the game files depend on it.
  const std::string gameFolder = FolderOf(backupFolder_.substr(0, backupFolder_.size() - 1));
  return SyncFolders({gameFolder.empty() ? "." : gameFolder});
}

void NewBackups::TakeBack() {
  staged_.DiscardAll();
  const std::string folder = CurrentFolder();
  if (folder.empty()) return;
  for (const std::string& name : names_) {
    // A backup keeps its game file's read-only mark, which Windows would
    // let stand in the way of the removal.
    (void)SetReadOnlyMark(folder + name, false);
    (void)RemoveFile(folder + name);
  }
  names_.clear();
  if (!InNewFolder()) return;
  (void)RemoveEmptyFolder(folder);
  if (emptyFolderGone_) (void)MakeDirs(backupFolder_);
}

}  // namespace mwp
