#include "patch/PristineCopies.h"

#include <algorithm>

#include "base/Sha256.h"
#include "exepatch/ExeImage.h"
#include "formats/Frame16.h"
#include "formats/GameScreen.h"
#include "formats/Seq16.h"
#include "patch/GameFileKinds.h"
#include "patch/RunMessages.h"
#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "widen/HudImageWidener.h"
#include "widen/HudLayoutText.h"

namespace mwp {

namespace {

constexpr char kPutTheOwnFileBack[] =
    "Put the game's own file back there (for instance from the game's installer or a copy you "
    "trust) and run the tool again";

// The refusal of a backup that is no longer as the record lists it.
Status ChangedSinceSaved(const CheckedFile& checked, const char* what,
                         const std::string& recordPath) {
  return Status::Error(StatusKind::kDamaged,
                       checked.backup + " has changed since it was saved: its " + what +
                           " is not the one that " + recordPath + " lists. " + kPutTheOwnFileBack);
}

// A backup that the record lists must be there, exactly as listed: its
// digest is compared once `pending` is settled.
Status CheckAgainstRecord(const BackupRecord::Entry& entry, CheckedFile& checked,
                          PathKind backupKind, const CheckedFolder& folder,
                          PendingDigests& pending) {
  const std::string& recordPath = folder.recordPath;
  if (backupKind == PathKind::kMissing) {
    return Status::Error(StatusKind::kNotFound, checked.backup + " is missing, though " +
                                                    recordPath + " lists it as the game's own " +
                                                    checked.file->name + ". " + kPutTheOwnFileBack);
  }
  if (checked.bytes.size() != entry.length) return ChangedSinceSaved(checked, "length", recordPath);
  pending.Compare(folder.files.size(), checked.bytes, entry.digest,
                  ChangedSinceSaved(checked, "SHA-256 digest", recordPath));
  return Status::Ok();
}

// Reads a game file or a backup, no longer than `limit`: a file longer than
// the game's own could be is refused before it is read, as not the game's.
Status ReadPristineCandidate(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes) {
  Status status = InUse(ReadWholeFile(path, bytes, limit), FileNameOf(path));
  if (status.kind() != StatusKind::kDamaged) return status;
  return Status::Error(StatusKind::kDamaged, status.message() + ". " + kPutTheOwnFileBack);
}

}  // namespace

void PendingDigests::Compare(size_t file, const std::vector<uint8_t>& bytes, std::string expected,
                             Status mismatch) {
  Step step;
  step.kind = Step::Kind::kCompare;
  step.file = file;
  step.job = digests_.Add(bytes.data(), bytes.size());
  step.expected = std::move(expected);
  step.mismatch = std::move(mismatch);
  steps_.push_back(std::move(step));
}

void PendingDigests::Save(size_t file, const std::vector<uint8_t>& bytes) {
  Step step;
  step.kind = Step::Kind::kSave;
  step.file = file;
  step.job = digests_.Add(bytes.data(), bytes.size());
  steps_.push_back(std::move(step));
}

void PendingDigests::Absent(std::string name) {
  Step step;
  step.name = std::move(name);
  steps_.push_back(std::move(step));
}

Status PendingDigests::Settle(CheckedFolder& folder) {
  if (!mismatch_.ok()) return mismatch_;
  std::vector<Step> steps = std::move(steps_);
  steps_.clear();
  for (const Step& step : steps) {
    if (step.kind == Step::Kind::kAbsent) {
      folder.record.SetAbsent(step.name);
      continue;
    }
    const Sha256Digest& digest = digests_.Wait(step.job);
    // The file whose check failed is not among the files: only its
    // comparison counts.
    if (step.file < folder.files.size()) {
      CheckedFile& checked = folder.files[step.file];
      checked.digest = digest;
      if (step.kind == Step::Kind::kSave) {
        folder.record.SetSaved(checked.file->name, checked.bytes.size(), digest);
      }
    }
    if (step.kind == Step::Kind::kCompare && ToHex(digest) != step.expected) {
      mismatch_ = step.mismatch;
      return mismatch_;
    }
  }
  return Status::Ok();
}

Status PendingDigests::SettledBefore(const Status& refusal, CheckedFolder& folder) {
  if (refusal.ok()) return refusal;
  Status settled = Settle(folder);
  return settled.ok() ? refusal : settled;
}

Status NoFileStatus(const std::string& path, PathKind kind) {
  return Status::Error(
      StatusKind::kIo,
      path + ": " +
          NotAFileReason(kind == PathKind::kFolder ? NotAFile::kFolder : NotAFile::kOther));
}

namespace {

// One file of the backup set as the folder and the record show it, before
// either check decides where its pristine copy is.
struct Candidate {
  CheckedFile checked;
  PathKind backupKind = PathKind::kMissing;
  const BackupRecord::Entry* entry = nullptr;  // its line in the record, if any

  bool RecordedAbsent() const { return entry != nullptr && entry->absent; }
  bool HasBackup() const { return backupKind == PathKind::kFile || entry != nullptr; }
  // Windows' copy of the configuration where there is none and no backup
  // of one: nothing to check, or to put back.
  bool NoVirtualStoreCopy() const {
    return checked.file->inVirtualStore && checked.gameKind == PathKind::kMissing &&
           backupKind == PathKind::kMissing;
  }
};

// Looks the game file and its backup up: neither may be a pipe, a device or
// (the backup) a folder, and the backup may not be the game file itself,
// unless a run made it so and was cut off before the swap parted them.
Status LookUpFiles(const GameFolderPaths::Pair& pair, const CheckedFolder& folder,
                   Candidate& candidate) {
  CheckedFile& checked = candidate.checked;
  PathKind& backupKind = candidate.backupKind;
  const GameFile& file = *pair.file;
  checked.file = &file;
  checked.game = pair.game;
  checked.backup = pair.backup;
  Status status = QueryPathKind(checked.game, checked.gameKind);
  if (status.ok()) status = QueryPathKind(checked.backup, backupKind);
  if (!status.ok()) return status;
  checked.gameExists = checked.gameKind == PathKind::kFile;
  if (backupKind != PathKind::kMissing && backupKind != PathKind::kFile) {
    return Status::Error(
        StatusKind::kIo,
        checked.backup + " is no file, so it can't hold the backup of " + checked.game);
  }
  if (file.kind == GameFileKind::kConfig && checked.gameKind == PathKind::kFolder) {
    return Status::Error(StatusKind::kIo,
                         checked.game + " is no file, so the screen size can't be stored in it");
  }
  bool same = false;
  status = IsSameFile(checked.game, checked.backup, same);
  if (!status.ok()) return status;
  checked.sharesBackup = same;
  if (same && !(folder.swapCutOff && BackupMayShareTheFile(file))) {
    return Status::Error(checked.backup + " is the very file " + checked.game +
                         " (a link), not a copy of it: patching one would change the "
                         "other. Put a copy of the game's own file there");
  }
  return Status::Ok();
}

}  // namespace

Status ReadRecord(CheckedFolder& folder, bool& found) {
  found = false;
  PathKind kind = PathKind::kMissing;
  Status status = QueryPathKind(folder.recordPath, kind);
  if (!status.ok() || kind == PathKind::kMissing) return status;
  if (kind != PathKind::kFile) return NoFileStatus(folder.recordPath, kind);
  std::vector<uint8_t> bytes;
  status = InUse(ReadWholeFile(folder.recordPath, bytes, kLongestBackupRecord),
                 kBackupFolderName + FileNameOf(folder.recordPath));
  if (!status.ok()) return status;
  found = true;
  return BackupRecord::Parse(std::string(bytes.begin(), bytes.end()), folder.recordPath,
                             folder.record);
}

namespace {

// Whether the backups checked so far are of an earlier run: every release
// saved the executable first.
bool HoldsEarlierBackups(const CheckedFolder& folder) {
  for (const CheckedFile& checked : folder.files) {
    if (checked.file->kind == GameFileKind::kExecutable) {
      return checked.pristine == CheckedFile::Pristine::kInBackup;
    }
  }
  return false;
}

// Looks the file up, and refuses a record that contradicts the folder.
Status LookUpCandidate(const GameFolderPaths::Pair& pair, const CheckedFolder& folder,
                       Candidate& candidate) {
  Status status = LookUpFiles(pair, folder, candidate);
  if (!status.ok()) return status;
  const GameFile& file = *pair.file;
  candidate.entry = folder.record.Find(file.name);
  if (candidate.NoVirtualStoreCopy() || !candidate.RecordedAbsent()) return Status::Ok();
  if (file.required) {
    // No run records the game's executable or a background as absent: the
    // game can't be without them. Taken at its word, the record would have an
    // undo remove the file.
    return Status::Error(StatusKind::kDamaged,
                         folder.recordPath + " is damaged: its line \"# absent " + file.name +
                             "\" says that the game had no " + file.name +
                             ", which the game can't be without. Put the game's own " + file.name +
                             " into " + folder.backupFolder + " and remove that line");
  }
  if (!MadeWhenMissing(file)) {
    // No run makes it, so what is there can only be the game's own, which
    // an undo would remove.
    return Status::Error(StatusKind::kDamaged,
                         folder.recordPath + " is damaged: its line \"# absent " + file.name +
                             "\" says that this tool made " + file.name +
                             ", which it never makes, so an undo would remove the game's own. "
                             "Remove that line");
  }
  if (candidate.backupKind != PathKind::kMissing) {
    return Status::Error(StatusKind::kDamaged,
                         candidate.checked.backup + " is there, though " + folder.recordPath +
                             " says that the game had no " + file.name +
                             " before this tool first ran. Remove whichever of the two is wrong");
  }
  return Status::Ok();
}

// Reads the backup as the pristine copy and proves it: as long as the record
// lists, with its digest, and a whole file of its kind that this tool did not
// convert.
Status ProveBackup(Candidate& candidate, const CheckedFolder& folder, PendingDigests& pending) {
  CheckedFile& checked = candidate.checked;
  const BackupRecord::Entry* entry = candidate.entry;
  checked.pristine = CheckedFile::Pristine::kInBackup;
  if (candidate.backupKind == PathKind::kFile) {
    // The length first: a backup that grew past the record's is not read.
    uint64_t length = 0;
    if (entry != nullptr && QueryFileLength(checked.backup, length) && length != entry->length) {
      return ChangedSinceSaved(checked, "length", folder.recordPath);
    }
    Status status = ReadPristineCandidate(
        checked.backup, entry != nullptr ? entry->length : kLongestGameFile, checked.bytes);
    if (!status.ok()) return status;
  }
  if (entry != nullptr) {
    Status status = CheckAgainstRecord(*entry, checked, candidate.backupKind, folder, pending);
    if (!status.ok()) return status;
  }
  return RulesFor(checked.file->kind).prove(checked, checked.backup);
}

// Beside the backups of an earlier run, a game file without a backup of its
// own may be that run's output: where its kind can't show it, it can't stand
// for the game's own.
Status CheckNotPerhapsConverted(const CheckedFile& checked, const CheckedFolder& folder) {
  if (ConversionShows(checked.file->kind) || !HoldsEarlierBackups(folder)) return Status::Ok();
  return Status::Error(
      StatusKind::kDamaged,
      checked.game + " may be one that this tool converted, which nothing in it shows, and " +
          folder.backupFolder + " holds no copy of the game's own. Put a copy of the game's own " +
          checked.file->name + " into " + folder.backupFolder +
          " (for instance from the game's installer or a copy you trust) and run "
          "the tool again");
}

// `checked`, the next of `folder.files`, is saved with its digest.
void RecordSaved(const CheckedFile& checked, CheckedFolder& folder, PendingDigests& pending) {
  pending.Save(folder.files.size(), checked.bytes);
  folder.recordChanged = true;
}

void RecordAbsent(const GameFile& file, CheckedFolder& folder, PendingDigests& pending) {
  pending.Absent(file.name);
  folder.recordChanged = true;
}

// CheckPristineForRun, `candidate` holding the bytes until the digests are
// settled.
Status CheckForRun(const GameFolderPaths::Pair& pair, CheckedFolder& folder,
                   PendingDigests& pending, Candidate& candidate) {
  const GameFile& file = *pair.file;
  Status status = LookUpCandidate(pair, folder, candidate);
  if (!status.ok()) return status;
  CheckedFile& checked = candidate.checked;
  if (candidate.NoVirtualStoreCopy()) {
    // Windows' copy of the configuration is the game's, never the tool's:
    // the record says there is none, so that a copy that Windows makes
    // later, at the game's first write after this run, holding this tool's
    // size, is never saved as the game's own.
    if (candidate.entry == nullptr) RecordAbsent(file, folder, pending);
    return Status::Ok();
  }
  if (candidate.RecordedAbsent()) {
    checked.pristine = CheckedFile::Pristine::kNone;
  } else if (candidate.HasBackup()) {
    status = ProveBackup(candidate, folder, pending);
    if (!status.ok()) return status;
    // A backup of an earlier release, or of a run that was stopped before
    // it wrote the record: recorded as it is now.
    if (candidate.entry == nullptr) RecordSaved(checked, folder, pending);
  } else if (file.kind == GameFileKind::kConfig && !file.inVirtualStore &&
             checked.gameKind != PathKind::kMissing && HoldsEarlierBackups(folder)) {
    // Backups without the configuration's, and a record that says nothing
    // of it, are an earlier release's, which did not save it: the
    // configuration may hold that release's size, and nothing can show
    // whether it does. Not saved as the game's own; an undo leaves its size.
    checked.pristine = CheckedFile::Pristine::kNone;
  } else if (checked.gameKind != PathKind::kMissing) {
    // Read even when it is no file, so that the refusal gives the system's
    // reason.
    checked.pristine = CheckedFile::Pristine::kInGameFolder;
    status = ReadPristineCandidate(checked.game, kLongestGameFile, checked.bytes);
    if (status.ok()) status = RulesFor(checked.file->kind).prove(checked, checked.game);
    if (status.ok()) status = CheckNotPerhapsConverted(checked, folder);
    if (!status.ok()) return status;
    RecordSaved(checked, folder, pending);
  } else if (file.required) {
    return Status::Error(StatusKind::kNotFound, checked.game + " not found, and " + checked.backup +
                                                    " holds no backup of it!");
  } else {
    checked.pristine = CheckedFile::Pristine::kNone;
    // A file that no run makes is not listed: an undo would remove the
    // game's own, were it put there later.
    if (MadeWhenMissing(file)) RecordAbsent(file, folder, pending);
  }
  folder.files.push_back(std::move(checked));
  return Status::Ok();
}

Status CheckForUndo(const GameFolderPaths::Pair& pair, CheckedFolder& folder,
                    PendingDigests& pending, Candidate& candidate) {
  const GameFile& file = *pair.file;
  Status status = LookUpCandidate(pair, folder, candidate);
  if (!status.ok() || candidate.NoVirtualStoreCopy()) return status;
  CheckedFile& checked = candidate.checked;
  if (candidate.HasBackup() && !candidate.RecordedAbsent()) {
    status = ProveBackup(candidate, folder, pending);
    if (!status.ok()) return status;
  } else {
    checked.pristine = CheckedFile::Pristine::kNone;
    // Nothing to put back; but a file that this tool converts, found
    // converted, would stay so: refused, as a run refuses it.
    if (!candidate.RecordedAbsent() && file.replacedByEveryRun &&
        file.kind != GameFileKind::kConfig && checked.gameExists) {
      status = ReadPristineCandidate(checked.game, kLongestGameFile, checked.bytes);
      if (status.ok()) status = RulesFor(checked.file->kind).prove(checked, checked.game);
      if (status.ok()) status = CheckNotPerhapsConverted(checked, folder);
      if (!status.ok()) return status;
      checked.bytes.clear();
    }
  }
  folder.files.push_back(std::move(checked));
  return Status::Ok();
}

}  // namespace

// A refusal waits for the digests of the files checked before, and of this
// one while its bytes are still there: a backup that changed is refused as
// such first.
Status CheckPristineForRun(const GameFolderPaths::Pair& pair, CheckedFolder& folder,
                           PendingDigests& pending) {
  Candidate candidate;
  return pending.SettledBefore(CheckForRun(pair, folder, pending, candidate), folder);
}

Status CheckPristineForUndo(const GameFolderPaths::Pair& pair, CheckedFolder& folder,
                            PendingDigests& pending) {
  Candidate candidate;
  return pending.SettledBefore(CheckForUndo(pair, folder, pending, candidate), folder);
}

}  // namespace mwp
