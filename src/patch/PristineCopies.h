#pragma once

// The proof of the pristine copies: each backup against the record, and each
// file that serves as the game's own (its backup, or the game file where no
// backup is made yet) a whole file of its kind and not one this tool
// converted, nor, beside an earlier run's backups, one that may be and whose
// kind can't show it.

#include <string>
#include <vector>

#include "base/Status.h"
#include "patch/BackgroundDigests.h"
#include "patch/CheckedFolder.h"
#include "patch/GameFolderPaths.h"

namespace mwp {

// What the checks of the pristine copies leave until every file is read: the
// digests, taken on a second thread meanwhile, compared with the record or
// written into it, in the order in which the files were checked. A check that
// fails settles them first, so that the refusal is the one that checking each
// file whole, one after another, would give.
class PendingDigests {
 public:
  // `folder.files[file]`, which is to hold `bytes`, must have the digest
  // that the record lists, `expected`; otherwise the check fails with
  // `mismatch`.
  void Compare(size_t file, const std::vector<uint8_t>& bytes, std::string expected,
               Status mismatch);
  // `folder.files[file]`, which is to hold `bytes`, is saved with its digest.
  void Save(size_t file, const std::vector<uint8_t>& bytes);
  // The record says that the game had no `name`.
  void Absent(std::string name);

  // Gives each checked file its digest and completes the record, in order;
  // the first mismatch ends it, and is given again by every later call.
  Status Settle(CheckedFolder& folder);
  // `refusal`, of a file checked after those pending, unless one of those
  // fails first (Settle); Ok stays Ok, and nothing is settled.
  Status SettledBefore(const Status& refusal, CheckedFolder& folder);

 private:
  struct Step {
    enum class Kind { kCompare, kSave, kAbsent };
    Kind kind = Kind::kAbsent;
    size_t file = 0;
    size_t job = 0;
    std::string name;      // kAbsent
    std::string expected;  // kCompare
    Status mismatch;       // kCompare
  };

  BackgroundDigests digests_;
  std::vector<Step> steps_;
  Status mismatch_;  // the first, once settled
};

// The refusal of `path`, which is of the kind `kind` where a file should be.
Status NoFileStatus(const std::string& path, PathKind kind);

// Reads the record into `folder`; a folder without one (as earlier releases
// left it) has an empty record, and `found` is false.
Status ReadRecord(CheckedFolder& folder, bool& found);

// Reads the backup of the file of `pair`, or where none is listed or present
// the game's own file, as its pristine copy, proves it, and adds what was
// learned to `folder.files`; for a run, the record is completed with what
// the run is to save.
// What needs a digest is left in `pending`, to be settled before the checks
// end.
Status CheckPristineForRun(const GameFolderPaths::Pair& pair, CheckedFolder& folder,
                           PendingDigests& pending);
// The same for an undo, which saves nothing: a file without a backup is one
// the game did not have, or one that stays as it is.
Status CheckPristineForUndo(const GameFolderPaths::Pair& pair, CheckedFolder& folder,
                            PendingDigests& pending);

}  // namespace mwp
