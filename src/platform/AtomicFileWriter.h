#pragma once

// Files replaced whole or not at all: written under a temporary name beside
// the destination, made durable, and renamed over it. And what a run asks
// before it replaces a file, and how it keeps the old one aside.
//
//   CheckWritable, ReadOnlyMark, CheckReplaceable, CheckFolderWritable
//                                 whether a file or a folder may be replaced
//   Durability, AtomicFileWriter  the writer
//   WriteFileAtomically, CopyIntoWriter
//                                 a writer filled from bytes or from a file
//   KeepAside, RenameOver         a replacement that can be undone
//   DurableFile, MakeDurableTogether, SyncFolders
//                                 the one wait for the disk, and the folders'
//                                 entries after the renames
//   IsMarkedReadOnly, SetReadOnlyMark
//
// A failure names the destination and the system's reason.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/Status.h"

namespace mwp {

// Whether the process may write the existing file `path`: it is opened for
// writing and closed again, so nothing about it changes. The message names the
// file and the system's reason, e.g. "Permission denied".
Status CheckWritable(const std::string& path);

// What becomes of the read-only mark of a file that a new one replaces.
enum class ReadOnlyMark {
  kCarried,  // the new file takes it over, with the rest of the old one's mode
  kDropped,  // the new file goes without it (a file the game must write)
};

// Whether the existing file `path` can be replaced by renaming another file
// over it, so far as the system lets that be known beforehand, the new file
// taking its read-only mark as `mark` says. On POSIX systems a file that is a
// mount point of its own (a bind mount) can't be, nor, for anyone but root,
// another user's file in a folder with the sticky bit that this user does not
// own; and a file whose mark is carried must be writable (CheckWritable), or
// it would be replaced on behalf of a user who may not change it. On Windows,
// a file that another program holds open can't be (the error is then of kind
// kInUse), nor one that the user may not change; its read-only attribute is
// no obstacle, since the replacement lifts it for the swap.
Status CheckReplaceable(const std::string& path, ReadOnlyMark mark);

// Whether the process may create and remove files in `folder`: a file of the
// temporary pattern is created there and removed again.
Status CheckFolderWritable(const std::string& folder);

// How much a finished write must survive. Files that every run rebuilds from
// the backups can be made again after a crash; the backups themselves and the
// files that exist nowhere else cannot.
enum class Durability {
  kSynced,       // data and the rename forced to disk before Commit returns
  kRegenerable,  // left to the system to write back, like any ordinary copy
  // One of several files made durable together (MakeDurableTogether) before
  // any of them is published: Finish only starts the write-back, so that the
  // disk is waited for once for all of them.
  kBatched,
};

// Writes a new file under a temporary name beside `destination` and renames it
// into place on Commit, so that a failure half-way never leaves the destination
// truncated: it keeps its previous content until the new one is complete and on
// disk. Without a successful Commit the temporary file is removed.
//
// Commit is Finish followed by Publish. A run that replaces several files
// finishes all of them first and publishes them only when every one is
// complete, so that a failure leaves every destination as it was.
//
// A new file gets the mode that the umask gives it; a file that replaces
// another keeps the mode of the one it replaces, its read-only mark as `mark`
// says; and a file told to (TakeModeFrom) takes the mode of another. A mode
// that can't be learnt fails the writer rather than pass for another. The
// mark never stands in the way of the replacement.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string destination, Durability durability = Durability::kSynced,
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

  // Creates the temporary file. Must succeed before stream() is used. Its
  // errors are never kNotFound: that kind stays for a missing source.
  Status Open();
  FILE* stream() const { return stream_; }
  Status Write(const void* data, size_t size);
  // Writes over bytes already written, from `position` on, before Finish: the
  // differences of a copied file are written by the writer that owns it, so
  // that they go to disk with the rest when it finishes. The next Write goes
  // on at the end. After Finish the file is closed and this is refused.
  Status WriteAt(uint64_t position, const void* data, size_t size);
  // Flushes, forces the data to disk when the writer is kSynced, closes and
  // renames over the destination. Also reports any write error that the stream
  // met since Open.
  Status Commit();
  // Flushes, forces the data to disk when the writer is kSynced and closes:
  // the new file is complete under its temporary name, and the destination is
  // untouched. Reports any write error that the stream met since Open.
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
};

// Writes `contents` to `destination` through an AtomicFileWriter.
Status WriteFileAtomically(const std::string& destination, const std::vector<uint8_t>& contents,
                           Durability durability = Durability::kSynced);

// Opens `writer` and copies `source` into it; the caller may write over the
// copy (WriteAt) before it finishes the writer and publishes it. On a failure
// the writer is discarded.
Status CopyIntoWriter(const std::string& source, AtomicFileWriter& writer);

// Gives the file at `path` a second name of the temporary pattern beside it,
// so that a replacement of `path` can be undone by renaming `kept` back over
// it: a hard link, or a finished copy where the file system has no hard links
// (FAT and exFAT, as on many SD cards). `kept` then holds that name; the
// caller removes it when it is no longer needed.
Status KeepAside(const std::string& path, std::string& kept);

// Renames `from` over `to` in one step: `to` names the old file or the new
// one at every moment. A read-only mark on `to` does not stand in the way.
Status RenameOver(const std::string& from, const std::string& to);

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

// The read-only mark of the game's configuration file: on Windows its
// read-only attribute, which the game's profile writer honours; on POSIX
// systems the owner's missing write permission.
Status IsMarkedReadOnly(const std::string& path, bool& readOnly);
// Sets or clears the mark and changes nothing else about the file's mode.
Status SetReadOnlyMark(const std::string& path, bool marked);

}  // namespace mwp
