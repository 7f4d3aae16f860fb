#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/Status.h"
#include "platform/AtomicFileWriter.h"

namespace mwp {

// How a PublishAll ended.
struct PublishOutcome {
  enum class State {
    kAsItWas,   // nothing swapped, or everything swapped put back
    kHalfDone,  // a swap failed and a file could not be put back
    kComplete,  // every file swapped into place
  };
  State state = State::kAsItWas;
  // Files of the swap that could not be removed once it was complete (the
  // second names of the files replaced): harmless, but taking room until the
  // next run removes them. Each names the file and the reason.
  std::vector<Status> leftovers;
};

// The new versions of several game files. Each is written in full under a
// temporary name beside its game file; only when every one is complete are
// they swapped into place, one after another. Until then no game file has
// changed, and whatever has not been published when this object goes away is
// removed again.
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // A writer for the new content of `destination`, owned by this object. The
  // caller opens and finishes it (directly or through a copy or a widening).
  // Its data goes to disk together with the others' (Durability::kBatched).
  // The new file takes the old one's read-only mark as `mark` says.
  AtomicFileWriter& Add(const std::string& destination, ReadOnlyMark mark = ReadOnlyMark::kCarried);

  // `destination` holds its new content already (a run repeated at the same
  // size): nothing is written or swapped, but it goes to disk with the others
  // as if it had been.
  void AddUnchanged(const std::string& destination);

  // `size` bytes at `contents` staged as the new `destination` and finished.
  // It takes its read-only mark as `mark` says, and its mode from `modeFrom`
  // when that is given (AtomicFileWriter::TakeModeFrom). An error names
  // `destination`.
  Status AddContents(const std::string& destination, const void* contents, size_t size,
                     ReadOnlyMark mark = ReadOnlyMark::kCarried, const std::string& modeFrom = "");

  // `contents` staged as the new `destination` and finished, unless the file
  // holds exactly that already (AddUnchanged). An error names `destination`.
  Status AddIfChanged(const std::string& destination, const std::vector<uint8_t>& contents);

  // A copy of `source`, which holds `before`, staged as the new
  // `destination` with the bytes in which `after` (of the same length)
  // differs written over it, before it is finished; unless `destination`
  // holds `after` already (AddUnchanged). The copy is made by the kernel on
  // Linux where it can, which some file systems do by sharing the blocks; on
  // Windows it is read and written in chunks.
  Status AddPatchedCopy(const std::string& destination, const std::string& source,
                        const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

  // `destination` is to go, as part of the same swap: it is removed after the
  // files added, and put back with them when a swap fails.
  void AddRemoval(const std::string& destination);

  // Waits once until every finished file is on disk (unless WaitForDisk has
  // covered them already), then swaps them into place, in the order added,
  // all or nothing:
  // each file it replaces keeps a second name (KeepAside) until the last swap
  // has succeeded. When a swap fails, the files swapped before it are put back
  // and every temporary file is removed, so the destinations are as they were;
  // the error then names the file that could not be replaced, and each file
  // put back has its read-only mark again. Only when putting a file back
  // fails too is the outcome kHalfDone. After the swaps, each folder written
  // into is forced to disk: when that fails, the error says so with the
  // outcome kComplete, since the files are swapped but may not survive a
  // power cut.
  Status PublishAll(PublishOutcome& outcome);

  // Removes every temporary file now, rather than when this object goes away.
  void DiscardAll();

  // Waits once until every file finished so far in any of `sets` is on disk,
  // so that their PublishAll need not wait again: a run whose sets are
  // published one after the other waits for the disk once. An error names
  // the game file whose new content could not be written.
  friend Status WaitForDisk(std::initializer_list<StagedFiles*> sets);

 private:
  // The files that must be on disk before the swaps: the finished temporaries
  // and the files left as they are.
  std::vector<DurableFile> FilesToMakeDurable() const;
  bool AllFinished() const;

  std::vector<std::unique_ptr<AtomicFileWriter>> writers_;
  std::vector<std::string> removals_;
  std::vector<std::string> unchanged_;
  bool onDisk_ = false;  // WaitForDisk has covered every file added
};

Status WaitForDisk(std::initializer_list<StagedFiles*> sets);

// Opens `writer`, writes `contents` and finishes it.
Status StageContents(const void* contents, size_t size, AtomicFileWriter& writer);

}  // namespace mwp
