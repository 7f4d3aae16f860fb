#pragma once

// Files replaced whole or not at all: written under a temporary name beside
// the destination, made durable, and renamed over it.
//
//   Durability, AtomicFileWriter  the writer, filled from bytes or from a file,
//                                 or a second name of a file
//   CopyStaysInTheSystem          whether its copy passes through this process
//   WriteFileAtomically           one file written and made durable on its own
//   DurableFile, MakeDurableTogether, SyncFolders
//                                 the one wait for the disk, and the folders'
//                                 entries after the renames
//
// A batched writer may hand its finished file to a BackgroundFlush
// (BackgroundFlush.h), which makes it durable while the caller goes on.
//
// AtomicFileWriter.cpp holds what is the same on every system;
// AtomicFileWriterPosix.cpp and AtomicFileWriterWin32.cpp each system's own.
// What a run asks before it replaces a file, and how it keeps the old one
// aside, is FileReplacement.h's. A failure names the destination and the
// system's reason.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "platform/BackgroundFlush.h"
#include "platform/FileReplacement.h"

namespace mwp {

// How much a finished write must survive. Files that every run rebuilds from
// the backups can be made again after a crash; the backups themselves and the
// files that exist nowhere else cannot.
enum class Durability {
  kRegenerable,  // left to the system to write back, like any ordinary copy
  // One of several files made durable together before any of them is
  // published: Finish hands the file to the writer's BackgroundFlush, or
  // without one only starts the write-back, and the caller waits once for
  // all of them (BackgroundFlush::Wait, then MakeDurableTogether for the
  // files that no flush took).
  kBatched,
};

// Writes a new file under a temporary name beside `destination` and renames it
// into place on Commit, so that a failure half-way never leaves the destination
// truncated: it keeps its previous content until the new one is complete and on
// disk. Without a successful Commit the temporary file is removed.
//
// A run that replaces several files finishes all of them first and publishes
// them only when every one is complete, so that a failure leaves every
// destination as it was.
//
// A new file gets the mode that the umask gives it; a file that replaces
// another keeps the mode of the one it replaces, its read-only mark as `mark`
// says; and a file told to (TakeModeFrom) takes the mode of another. A mode
// that can't be learnt fails the writer rather than pass for another. The
// mark never stands in the way of the replacement.
class AtomicFileWriter {
 public:
  AtomicFileWriter(std::string destination, Durability durability,
                   ReadOnlyMark mark = ReadOnlyMark::kCarried);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // The new file takes the mode (on Windows, the attributes) of the file at
  // `path` instead, its read-only mark as `mark` says: a backup keeps the
  // game file's, and a file put back from a backup the backup's. Before Open.
  void TakeModeFrom(std::string path) { modeFrom_ = std::move(path); }
  // Errors name the new file `name` rather than its destination: a file
  // written into a folder that is to be renamed is named where it will be.
  void ShowAs(std::string name) { shown_ = std::move(name); }
  const std::string& shown() const { return shown_.empty() ? destination_ : shown_; }
  // A kBatched file is handed to `flush` when it is finished, to be on disk
  // by the time flush.Wait returns; `flush` must outlive this writer.
  void FlushEarlyWith(BackgroundFlush& flush) { flush_ = &flush; }
  // Whether the finished file went to the writer's BackgroundFlush: then its
  // Wait, not MakeDurableTogether, tells whether it is on disk.
  bool handedToFlush() const { return finished_ && ticket_ != 0; }

  // Creates the temporary file. Must succeed before anything is written. Its
  // errors are never kNotFound: that kind stays for a missing source.
  Status Open();
  // Opens the writer and copies `source` into it, the source opened first: a
  // source that can't be read costs no temporary file. The caller may write
  // over the copy (WriteAt) before it finishes the writer. On a failure the
  // writer is discarded; a missing source is of kind kNotFound.
  Status CopyFrom(const std::string& source);
  // Instead of Open and the writing: the new file is `source` itself under
  // a second name (a hard link), and the writer is finished at once. Not a
  // byte is written; but the two names are one file until one of them is
  // replaced by a rename, and whatever writes into either changes both. Where
  // the file system has no hard links for it (FAT, exFAT, another file
  // system), `unsupported` is true and nothing is made: the caller copies.
  // An error names the new file; a missing source is of kind kNotFound.
  Status LinkFrom(const std::string& source, bool& unsupported);
  Status Write(const void* data, size_t size);
  // Writes over bytes already written, from `position` on, before Finish: the
  // differences of a copied file are written by the writer that owns it, so
  // that they go to disk with the rest when it finishes. The next Write goes
  // on at the end. After Finish the file is closed and this is refused.
  Status WriteAt(uint64_t position, const void* data, size_t size);
  // Flushes, hands the file to the BackgroundFlush or starts the data's
  // write-back when the writer is kBatched, and closes: the new file is
  // complete under its temporary name, and the destination is untouched.
  // Reports any write error that the stream met since Open.
  Status Finish();
  // Renames the finished file over the destination.
  Status Publish();
  // Removes the temporary file, unless it has been published.
  void Discard();
  // Hands the finished file over to the caller: it stays under its temporary
  // name, which is returned, and this writer forgets it.
  std::string DetachFinished();

  const std::string& destination() const { return destination_; }
  // Valid from Open until Publish or Discard.
  const std::string& temporaryPath() const { return temporaryPath_; }
  bool finished() const { return finished_; }

 private:
  Status Create();
  // Copies the opened `source` into the writer, opening it; each system's own.
  Status CopyIn(const std::string& source);
  // Hands the finished file, a second name of another (LinkFrom), to flush_,
  // where the system needs it on disk; each system's own.
  void HandLinkToFlush();
  // Closes the flushed stream, its data on disk as the durability asks; each
  // system's own.
  Status SyncAndCloseStream();

  // The file whose mode the new one takes, when it is not the destination.
  const std::string& ModeSource() const { return modeFrom_.empty() ? destination_ : modeFrom_; }

  std::string destination_;
  Durability durability_;
  ReadOnlyMark mark_;
  std::string modeFrom_;
  std::string shown_;
  std::string temporaryPath_;
  FILE* stream_ = nullptr;
  bool finished_ = false;
  BackgroundFlush* flush_ = nullptr;
  uint64_t ticket_ = 0;  // of the file handed to flush_, withdrawn when it goes
};

// Whether AtomicFileWriter::CopyFrom moves the bytes inside the system (by
// the kernel's copy on Linux), rather than through this process: where it
// does not, bytes that the caller holds already are cheaper written again.
bool CopyStaysInTheSystem();

// Writes `contents` to `destination` through an AtomicFileWriter, and waits
// for it: its data, then its name, on disk before it returns.
Status WriteFileAtomically(const std::string& destination, const std::vector<uint8_t>& contents);

// A finished file to be made durable, and the name that an error gives it:
// a file under its temporary name is named by the file it is to become.
struct DurableFile {
  std::string path;
  std::string named;
};
// Waits until the data of the finished `files` (written kBatched, under their
// temporary names) is on disk, with one wait for all of them where the
// system allows.
Status MakeDurableTogether(const std::vector<DurableFile>& files);
// Forces the entries of each folder (the names that renames gave) to disk.
Status SyncFolders(const std::vector<std::string>& folders);

}  // namespace mwp
