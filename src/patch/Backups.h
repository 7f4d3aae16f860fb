#pragma once

#include <string>
#include <vector>

#include "base/Status.h"
#include "patch/StagedFiles.h"

namespace mwp {

// The game files that a run rewrites are saved once into the flat folder
// "Backup/" of the game folder and never refreshed, so that every run can start
// again from the game's own files. NewBackups are the files that one run or
// undo adds to that folder: the backups still missing, the record that vouches
// for them, and the mark of its swap (see RunPreparation.h).
//
// They become visible all at once, or never, so that a run killed part-way
// never leaves a backup folder that a later run could take for another:
// - where the backup folder is missing (or empty), they are written into a
//   new folder of the temporary pattern beside it, which is renamed to the
//   backup folder whole, once its files are on disk; a run stopped before
//   that leaves only a temporary folder, which the next run removes;
// - where it holds files already, each new one is renamed into place, and
//   the caller publishes the record after them (with the game files), so
//   that the record never promises a backup that is not there.
//
// The calling sequence: Add each file; WaitForDisk with staged() and the game
// files; Publish, before any game file is swapped; TakeBack when the run
// fails with the game files as they were.
class NewBackups {
 public:
  // What the backup folder was before the run.
  enum class Before { kMissing, kEmpty, kHoldsFiles };
  // `backupFolder` ends in a separator. Unless it holds files, the new ones
  // go to a new folder beside it.
  NewBackups(std::string backupFolder, Before before);
  NewBackups(const NewBackups&) = delete;
  NewBackups& operator=(const NewBackups&) = delete;

  // `bytes` staged as `name` (bare, as the backup folder spells it), its mode
  // taken from `modeFrom` when that is given (a backup keeps the game file's).
  // The first file of a new folder makes it; that failure reads "Can't create
  // directory: <backupFolder> (<reason>)".
  Status Add(const std::string& name, const std::vector<uint8_t>& bytes,
             const std::string& modeFrom = "");
  // How the backup of the file `source` is made.
  enum class Made {
    kCopy,  // the kernel moves its bytes (StagedFiles::AddCopyOf)
    // `source` itself under a second name, where the file system allows
    // (StagedFiles::AddSecondNameOf): for a game file that the run replaces
    // by a rename, and that nothing writes into meanwhile
    kSecondName,
  };
  // The same for the file `source`, which held `bytes` when it was read.
  Status AddBackupOf(const std::string& name, const std::string& source,
                     const std::vector<uint8_t>& bytes, const std::string& modeFrom,
                     Made made = Made::kCopy);
  // Whether the files go into a new folder, where the record goes with them.
  bool InNewFolder() const { return before_ != Before::kHoldsFiles; }

  StagedFiles& staged() { return staged_; }

  // Publishes every file added, forces them and their folder to disk, and for
  // a new folder gives it the backup folder's name and forces the game folder
  // to disk too. Only then may the game files be swapped.
  Status Publish();
  // Removes what was added, published or not, and the new folder; the backup
  // folder is then as it was before the run.
  void TakeBack();

 private:
  // Where the files added are now: the backup folder, or the new one until
  // it is renamed.
  std::string CurrentFolder() const;
  // Makes the new folder where it is needed, notes `name`, and gives the
  // traits of its new file.
  Status Prepare(const std::string& name, const std::string& modeFrom, NewFileTraits& traits);

  const std::string backupFolder_;
  const Before before_;
  std::string newFolder_;         // made by the first Add, when not in place
  bool renamed_ = false;          // the new folder is the backup folder now
  bool emptyFolderGone_ = false;  // the empty backup folder gave way to it
  std::vector<std::string> names_;
  StagedFiles staged_;
};

}  // namespace mwp
