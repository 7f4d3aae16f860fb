#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/Status.h"
#include "platform/AtomicFileWriter.h"
#include "platform/BackgroundFlush.h"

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

// How a staged file stands to the one it replaces.
struct NewFileTraits {
  NewFileTraits() = default;
  NewFileTraits(ReadOnlyMark readOnlyMark) : mark(readOnlyMark) {}  // NOLINT: a mark alone will do

  ReadOnlyMark mark = ReadOnlyMark::kCarried;
  // The file whose mode the new one takes, when not the one it replaces
  // (AtomicFileWriter::TakeModeFrom).
  std::string modeFrom;
  // The name that errors give it, when not its destination: a file written
  // into a folder that is to be renamed is named where it will be.
  std::string shownAs;
};

// The new versions of several game files, given as bytes or as a copy of
// another file. Each is written in full under a temporary name beside its
// game file, by a writer that belongs to this set from then on; only when
// every one is complete are they swapped into place, one after another. Until
// then no game file has changed, and whatever has not been published when this
// object goes away is removed again. Each file is handed, once finished, to
// the set's own background flush, which puts it on disk while the others are
// staged; the one wait for the disk (WaitForDisk, or PublishAll) waits for
// that flush, and makes durable together what it did not take
// (Durability::kBatched).
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // `destination` holds its new content already (a run repeated at the same
  // size): nothing is written or swapped, but it goes to disk with the others
  // as if it had been.
  void AddUnchanged(const std::string& destination);

  // `size` bytes at `contents` staged as the new `destination` and finished.
  // It stands to the file it replaces as `traits` say. An error names
  // `destination`, or the name `traits` give it.
  Status AddContents(const std::string& destination, const void* contents, size_t size,
                     const NewFileTraits& traits = {});

  // A copy of `source`, which held `contents` when it was read, staged as the
  // new `destination` and finished: the bytes are moved by the kernel where
  // it can (AtomicFileWriter::CopyFrom), never through this process; where
  // the system has no such copy, `contents` is written instead. A copy
  // of another length than `contents` (the source changed since) is written
  // from `contents` instead. An error names `source` or `destination`.
  Status AddCopyOf(const std::string& destination, const std::string& source,
                   const std::vector<uint8_t>& contents, const NewFileTraits& traits = {});

  // `source` itself, which held `contents` when it was read, staged as the
  // new `destination` under a second name (AtomicFileWriter::LinkFrom): not a
  // byte is written, and the two names are one file until `source` is
  // replaced by a rename, which the caller sees to. Where the file system has
  // no hard links for it, or `source` has changed length since, it is
  // AddCopyOf.
  Status AddSecondNameOf(const std::string& destination, const std::string& source,
                         const std::vector<uint8_t>& contents, const NewFileTraits& traits = {});

  // `contents` staged as the new `destination` and finished, unless the file
  // holds exactly that already (AddUnchanged). An error names `destination`.
  Status AddIfChanged(const std::string& destination, const std::vector<uint8_t>& contents);

  // A copy of `source`, which holds `before`, staged as the new
  // `destination` with the bytes in which `after` (of the same length)
  // differs written over it, before it is finished; unless `destination`
  // holds `after` already (AddUnchanged): a `destination` that is `source`
  // is taken to hold `before`, as it did when read. The copy is made by the kernel on
  // Linux where it can, which some file systems do by sharing the blocks; on
  // Windows it is read and written in chunks.
  Status AddPatchedCopy(const std::string& destination, const std::string& source,
                        const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

  // `destination` is replaced even where it holds its new content already
  // (AddIfChanged, AddPatchedCopy): it is its own backup under a second name,
  // and only the swap parts the two. Before it is added.
  void ReplaceEvenIfUnchanged(const std::string& destination);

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

  // The files of this set go to disk by the flush of `other`, with its own:
  // the sets of one run share one, so that the files finished together go
  // together. Before the first file is added; `other` must outlive this set.
  void FlushWith(StagedFiles& other) { flush_ = other.flush_; }

 private:
  // A writer for the new content of `destination`, kept in this set.
  AtomicFileWriter& Add(const std::string& destination, const NewFileTraits& traits);
  bool MustBeReplaced(const std::string& destination) const;
  // Fills `writer` with a copy of `source` (AddCopyOf).
  Status StageCopy(AtomicFileWriter& writer, const std::string& source,
                   const std::vector<uint8_t>& contents);
  // The files that must be on disk before the swaps besides those of
  // flush_: the finished temporaries that it did not take and the files left
  // as they are.
  std::vector<DurableFile> FilesToMakeDurable() const;
  bool AllFinished() const;

  // Before the writers, which hand it their files: it goes after them.
  BackgroundFlush ownFlush_;
  BackgroundFlush* flush_ = &ownFlush_;
  std::vector<std::unique_ptr<AtomicFileWriter>> writers_;
  std::vector<std::string> removals_;
  std::vector<std::string> mustBeReplaced_;
  std::vector<std::string> unchanged_;
  bool onDisk_ = false;  // WaitForDisk has covered every file added
};

Status WaitForDisk(std::initializer_list<StagedFiles*> sets);

}  // namespace mwp
