#include "patch/StagedFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"

namespace mwp {

AtomicFileWriter& StagedFiles::Add(const std::string& destination, const NewFileTraits& traits) {
  onDisk_ = false;
  writers_.push_back(
      std::make_unique<AtomicFileWriter>(destination, Durability::kBatched, traits.mark));
  AtomicFileWriter& writer = *writers_.back();
  writer.FlushEarlyWith(*flush_);
  if (!traits.modeFrom.empty()) writer.TakeModeFrom(traits.modeFrom);
  if (!traits.shownAs.empty()) writer.ShowAs(traits.shownAs);
  return writer;
}

namespace {

// Opens `writer`, writes `contents` and finishes it.
Status StageContents(const void* contents, size_t size, AtomicFileWriter& writer) {
  Status status = writer.Open();
  if (status.ok()) status = writer.Write(contents, size);
  if (status.ok()) status = writer.Finish();
  if (!status.ok()) writer.Discard();
  return status;
}

// A destination already swapped, and how to undo that: rename `kept` back
// over it, or remove it when there was no file before, and give it back its
// read-only mark, which the swap lifts on Windows.
struct Swapped {
  std::string destination;
  std::string kept;
  bool readOnly = false;
};

// Gives `swap` a second name for the file at its destination, if there is
// one, and notes its read-only mark.
Status KeepAsideAndNoteMark(Swapped& swap) {
  PathKind kind = PathKind::kMissing;
  Status status = QueryPathKind(swap.destination, kind);
  if (!status.ok() || kind == PathKind::kMissing) return status;
  status = IsMarkedReadOnly(swap.destination, swap.readOnly);
  if (!status.ok()) return status;
  return KeepAside(swap.destination, swap.kept);
}

// Puts back what `swapped` replaced, latest first. Renames never leave a
// destination without a file; only a file that did not exist before the run
// is removed. Returns the first failure.
Status PutBack(std::vector<Swapped>& swapped) {
  Status first;
  for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) {
    Status status =
        it->kept.empty() ? RemoveFile(it->destination) : RenameOver(it->kept, it->destination);
    if (status.ok() && it->readOnly) status = SetReadOnlyMark(it->destination, true);
    if (status.ok()) {
      it->kept.clear();
    } else if (first.ok()) {
      first = status;
    }
  }
  return first;
}

// Writes over the copy of `before` that `writer` holds the bytes in which
// `after` differs from it; both have the same length.
Status WriteDifferences(AtomicFileWriter& writer, const std::vector<uint8_t>& before,
                        const std::vector<uint8_t>& after) {
  // The patches touch about a thousand bytes of three million, in a few
  // hundred short runs: equal blocks are passed over whole, and each block
  // that differs is written from its first differing byte to its last, the
  // equal bytes between written again as they are. A span that reaches into
  // the next block that differs goes with it in one write; a block that does
  // not differ is never written.
  constexpr size_t kBlock = 4096;
  size_t spanStart = 0;
  size_t spanEnd = 0;  // none while spanEnd == spanStart
  for (size_t at = 0; at < after.size(); at += kBlock) {
    const size_t blockEnd = std::min(at + kBlock, after.size());
    if (std::memcmp(before.data() + at, after.data() + at, blockEnd - at) == 0) continue;
    size_t first = at;
    while (before[first] == after[first]) ++first;
    size_t end = blockEnd;
    while (before[end - 1] == after[end - 1]) --end;
    if (spanEnd != spanStart && spanEnd + kBlock > at) {
      spanEnd = end;  // the span so far ends in the block before
      continue;
    }
    if (spanEnd != spanStart) {
      Status status = writer.WriteAt(spanStart, after.data() + spanStart, spanEnd - spanStart);
      if (!status.ok()) return status;
    }
    spanStart = first;
    spanEnd = end;
  }
  if (spanEnd == spanStart) return Status::Ok();
  return writer.WriteAt(spanStart, after.data() + spanStart, spanEnd - spanStart);
}

// Whether the file at `path` holds exactly `contents` already, as a run
// repeated at the same size finds it: then it is left as it is, which gives
// the same file for none of the writing.
bool HoldsAlready(const std::string& path, const std::vector<uint8_t>& contents) {
  // Most files change length with the size: those are not read at all.
  uint64_t length = 0;
  if (!QueryFileLength(path, length) || length != contents.size()) return false;
  // Compared piece by piece: the file's bytes are not kept.
  StdioFile file;
  if (!OpenForReading(path, file).ok()) return false;
  std::vector<uint8_t> piece(std::min<size_t>(contents.size(), size_t{1} << 18));
  for (size_t at = 0; at < contents.size(); at += piece.size()) {
    const size_t size = std::min(piece.size(), contents.size() - at);
    if (std::fread(piece.data(), 1, size, file.get()) != size ||
        std::memcmp(piece.data(), contents.data() + at, size) != 0) {
      return false;
    }
  }
  // A file that grew since its length was taken is not the same.
  return std::fgetc(file.get()) == EOF;
}

}  // namespace

void StagedFiles::AddRemoval(const std::string& destination) { removals_.push_back(destination); }

void StagedFiles::AddUnchanged(const std::string& destination) {
  onDisk_ = false;
  unchanged_.push_back(destination);
}

Status StagedFiles::AddContents(const std::string& destination, const void* contents, size_t size,
                                const NewFileTraits& traits) {
  return StageContents(contents, size, Add(destination, traits));
}

Status StagedFiles::AddCopyOf(const std::string& destination, const std::string& source,
                              const std::vector<uint8_t>& contents, const NewFileTraits& traits) {
  return StageCopy(Add(destination, traits), source, contents);
}

Status StagedFiles::AddSecondNameOf(const std::string& destination, const std::string& source,
                                    const std::vector<uint8_t>& contents,
                                    const NewFileTraits& traits) {
  AtomicFileWriter& writer = Add(destination, traits);
  bool unsupported = false;
  Status status = writer.LinkFrom(source, unsupported);
  if (!status.ok() && !unsupported) return status;
  if (!status.ok()) return StageCopy(writer, source, contents);
  uint64_t length = 0;
  if (QueryFileLength(writer.temporaryPath(), length) && length == contents.size()) return status;
  // The bytes that were proven are the ones to keep.
  writer.Discard();
  return StageContents(contents.data(), contents.size(), writer);
}

Status StagedFiles::StageCopy(AtomicFileWriter& writer, const std::string& source,
                              const std::vector<uint8_t>& contents) {
  // A copy through this process would read the bytes again.
  if (!CopyStaysInTheSystem()) return StageContents(contents.data(), contents.size(), writer);
  Status status = writer.CopyFrom(source);
  if (status.ok()) status = writer.Finish();
  if (!status.ok()) {
    writer.Discard();
    return status;
  }
  uint64_t length = 0;
  if (QueryFileLength(writer.temporaryPath(), length) && length == contents.size()) return status;
  // The bytes that were proven are the ones to keep.
  return StageContents(contents.data(), contents.size(), writer);
}

void StagedFiles::ReplaceEvenIfUnchanged(const std::string& destination) {
  mustBeReplaced_.push_back(destination);
}

bool StagedFiles::MustBeReplaced(const std::string& destination) const {
  return std::find(mustBeReplaced_.begin(), mustBeReplaced_.end(), destination) !=
         mustBeReplaced_.end();
}

Status StagedFiles::AddIfChanged(const std::string& destination,
                                 const std::vector<uint8_t>& contents) {
  if (!MustBeReplaced(destination) && HoldsAlready(destination, contents)) {
    AddUnchanged(destination);
    return Status::Ok();
  }
  return AddContents(destination, contents.data(), contents.size());
}

Status StagedFiles::AddPatchedCopy(const std::string& destination, const std::string& source,
                                   const std::vector<uint8_t>& before,
                                   const std::vector<uint8_t>& after) {
  // A destination that is the source itself held `before` when it was read:
  // it need not be read again to tell.
  const bool unchanged =
      !MustBeReplaced(destination) &&
      (destination == source ? before == after : HoldsAlready(destination, after));
  if (unchanged) {
    AddUnchanged(destination);
    return Status::Ok();
  }
  AtomicFileWriter& writer = Add(destination, {});
  // The differences are written before the writer finishes, so that they go
  // to disk with the copy, before the file is renamed into place.
  Status status = writer.CopyFrom(source);
  if (status.ok()) status = WriteDifferences(writer, before, after);
  if (status.ok()) status = writer.Finish();
  if (!status.ok()) writer.Discard();
  return status;
}

std::vector<DurableFile> StagedFiles::FilesToMakeDurable() const {
  std::vector<DurableFile> files;
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) {
    if (writer->finished() && !writer->handedToFlush()) {
      files.push_back({writer->temporaryPath(), writer->shown()});
    }
  }
  // A file left as it is may still be on its way to disk from an earlier
  // run that was stopped: it goes with the others.
  for (const std::string& unchanged : unchanged_) files.push_back({unchanged, unchanged});
  return files;
}

bool StagedFiles::AllFinished() const {
  return std::all_of(
      writers_.begin(), writers_.end(),
      [](const std::unique_ptr<AtomicFileWriter>& writer) { return writer->finished(); });
}

Status WaitForDisk(std::initializer_list<StagedFiles*> sets) {
  Status status;
  std::vector<DurableFile> files;
  for (StagedFiles* set : sets) {
    const Status flushed = set->flush_->Wait();
    if (status.ok()) status = flushed;
    const std::vector<DurableFile> more = set->FilesToMakeDurable();
    files.insert(files.end(), more.begin(), more.end());
  }
  if (status.ok()) status = MakeDurableTogether(files);
  for (StagedFiles* set : sets) {
    // A writer finished later was not waited for.
    set->onDisk_ = status.ok() && set->AllFinished();
  }
  return status;
}

Status StagedFiles::PublishAll(PublishOutcome& outcome) {
  outcome = PublishOutcome{};
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) {
    if (!writer->finished()) {
      return Status::Error(StatusKind::kIo,
                           "Can't write " + writer->shown() + ": its new content is missing");
    }
  }
  std::vector<std::string> folders;
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) {
    folders.push_back(FolderOf(writer->destination()));
  }
  for (const std::string& removal : removals_) folders.push_back(FolderOf(removal));
  for (const std::string& kept : unchanged_) folders.push_back(FolderOf(kept));
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());

  std::vector<Swapped> swapped;
  Status failure = onDisk_ ? Status::Ok() : WaitForDisk({this});
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) {
    if (!failure.ok()) break;
    Swapped swap{writer->destination(), ""};
    failure = KeepAsideAndNoteMark(swap);
    if (failure.ok()) failure = writer->Publish();
    if (!failure.ok()) {
      if (!swap.kept.empty()) (void)RemoveFile(swap.kept);
      break;
    }
    swapped.push_back(swap);
  }
  for (const std::string& destination : removals_) {
    if (!failure.ok()) break;
    Swapped swap{destination, ""};
    failure = KeepAsideAndNoteMark(swap);
    if (!failure.ok()) break;
    if (swap.kept.empty()) continue;
    failure = RemoveFile(destination);
    if (!failure.ok()) {
      (void)RemoveFile(swap.kept);
      break;
    }
    swapped.push_back(swap);
  }
  if (!failure.ok()) {
    // After an undo, only the second names whose file could not be put back
    // are left, as the last copies of what they held.
    outcome.state =
        PutBack(swapped).ok() ? PublishOutcome::State::kAsItWas : PublishOutcome::State::kHalfDone;
    DiscardAll();
    return failure;
  }
  outcome.state = PublishOutcome::State::kComplete;
  // The second names are no longer needed once the swap is complete. They go
  // while the folders are forced to disk: freeing a replaced file's blocks
  // keeps the file system busy about as long as that wait. A second thread
  // starts on them at once, and this one joins it once the folders are on
  // disk, each taking the next name not taken: freeing one file's blocks
  // waits for the disk as much as for the processor, so two go faster.
  std::vector<Status> removed(swapped.size());
  std::atomic<size_t> next{0};
  const auto removeKept = [&swapped, &removed, &next] {
    for (size_t at = next++; at < swapped.size(); at = next++) {
      // A new file replaced nothing.
      if (!swapped[at].kept.empty()) removed[at] = RemoveFile(swapped[at].kept);
    }
  };
  std::thread removal;
  try {
    removal = std::thread(removeKept);
  } catch (const std::system_error&) {
    // No thread to be had: this one does them all, after the folders.
  }
  // The new names on disk too, before the run says it is done. Every file is
  // whole, old or new, whatever the folder remembers after a power cut; but
  // which of the two it is, is not known until the folders are on disk.
  Status synced = SyncFolders(folders);
  removeKept();
  if (removal.joinable()) removal.join();
  // In the order of the swaps, whichever thread met them.
  for (Status& status : removed) {
    if (!status.ok()) outcome.leftovers.push_back(std::move(status));
  }
  return synced;
}

void StagedFiles::DiscardAll() {
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) writer->Discard();
}

}  // namespace mwp
