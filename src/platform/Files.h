#pragma once

// File system operations of the core, in one place so that the rest of the
// tool never calls the operating system directly. Every operation reports
// failure with a message that names the file and the system's reason.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Status.h"

namespace mwp {

// The system's text for an errno value, e.g. "Permission denied".
std::string SystemReason(int errorNumber);

// "<what> <path>: <reason>" from the current errno.
Status ErrnoStatus(const std::string& what, const std::string& path);

// What a path names. kOther is anything else the system has there: a device,
// a socket, a pipe.
enum class PathKind { kMissing, kFile, kFolder, kOther };
// Follows symbolic links. Fails only when the system cannot tell, for example
// for a path too long for it or a folder on the way that may not be searched;
// the message then names the path and the reason.
Status QueryPathKind(const std::string& path, PathKind& kind);

// The length of the regular file `path`; false when there is none there.
bool QueryFileLength(const std::string& path, uint64_t& length);

// True only for an existing regular file (a folder of that name does not count).
bool FileExists(const std::string& path);
// True for an existing directory; trailing separators are ignored.
bool DirExists(const std::string& path);
// Creates the directory and every missing parent (mode 0777 before umask).
Status MakeDirs(const std::string& path);

// The current working directory with a trailing separator.
std::string CurrentDirectoryWithSeparator();
// `path` as the system reads it. On Windows that is the absolute path that
// GetFullPathNameW gives, without the blanks and dots that Windows drops from
// the end of a name ("C:\Games\Morvessan " is "C:\Games\Morvessan"); on
// other systems the path as it is.
std::string SystemFullPath(const std::string& path);
// `path` with a trailing separator appended when it has none.
std::string WithTrailingSeparator(std::string path);

// Reads a regular file whole. A pipe, a device or a folder is refused before
// anything is read (opening never waits for a writer), and no more than the
// length that the file has when it is opened is read, so that the buffer is
// sized before the first byte comes in. A file longer than `limit` at that
// moment is refused as kDamaged before a byte is read: a file that no longer
// is what it claims (a backup grown to gigabytes, say) costs no memory.
constexpr uint64_t kNoLengthLimit = UINT64_MAX;
Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents,
                     uint64_t limit = kNoLengthLimit);

// Adds `text` at the end of the regular file `path`, creating it when it is
// missing; for a log, which every process only ever adds to. A pipe, a device
// or a folder is refused without waiting.
Status AppendToFile(const std::string& path, const std::string& text);

// The names of the entries of a folder, without "." and "..", in no
// particular order.
Status ListFolder(const std::string& folder, std::vector<std::string>& names);
// Removes a file; a file that is already gone is no error.
Status RemoveFile(const std::string& path);

// Whether two paths name the same file (after links: the same device and
// inode, or the same volume and file ID). False when either is missing.
Status IsSameFile(const std::string& first, const std::string& second, bool& same);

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

// Where Windows keeps its own copy of the file `path` for an old program that
// writes under a protected folder such as Program Files (the virtualization
// of its writes): the player's %LOCALAPPDATA%\VirtualStore followed by the
// path of the file's folder as the system itself knows it (after links and
// second drive letters, every spelling of the folder giving the same path)
// without its drive. Such a program reads that copy from then on. "" on other
// systems, and for a folder on no drive letter (a network share).
std::string VirtualStorePath(const std::string& path);

// What to add to a refusal for access the system denied: on Windows, the
// usual way out of a protected folder; elsewhere nothing.
std::string AccessDeniedHint();

// Whether the process may create and remove files in `folder`: a file of the
// temporary pattern is created there and removed again.
Status CheckFolderWritable(const std::string& folder);

// Removes an empty folder; a folder that is already gone is no error.
Status RemoveEmptyFolder(const std::string& folder);

// Gives the file at `path` a second name of the temporary pattern beside it,
// so that a replacement of `path` can be undone by renaming `kept` back over
// it: a hard link, or a finished copy where the file system has no hard links
// (FAT and exFAT, as on many SD cards). `kept` then holds that name; the
// caller removes it when it is no longer needed.
Status KeepAside(const std::string& path, std::string& kept);

// Renames `from` over `to` in one step: `to` names the old file or the new
// one at every moment. A read-only mark on `to` does not stand in the way.
Status RenameOver(const std::string& from, const std::string& to);

// Every temporary file that this tool writes is named ".<name>.mwp-tmp" and
// six digits, beside the file it is meant to become. No game file is named so,
// and a run holding the folder's lock removes such leftovers of an interrupted
// run.
constexpr char kTemporaryMarker[] = ".mwp-tmp";
bool IsTemporaryName(const std::string& name);
// The folder that holds `path`, with its trailing separator ("" for a bare name).
std::string FolderOf(const std::string& path);
// A fresh name of that pattern beside `path` (random digits; the caller
// creates it exclusively and tries again when it is taken).
std::string TemporaryNameBeside(const std::string& path);

// An exclusive lock on a game folder, held from Acquire until the object goes
// away, so that two runs never work on one folder at once. The lock belongs to
// the process, not to a file: nothing is left behind in the folder, and the
// system releases it when the process dies. It is not reentrant.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock without waiting; `busy` is true when another process holds it.
  Status TryAcquire(const std::string& folder, bool& busy);
  // Waits until the lock is free and takes it.
  Status Acquire(const std::string& folder);
  void Release();

 private:
  Status Take(const std::string& folder, bool wait, bool& busy);

  intptr_t handle_ = -1;  // a descriptor or a handle, by system
};
// Owns a FILE* and closes it when it goes out of scope.
class StdioFile {
 public:
  StdioFile() = default;
  explicit StdioFile(FILE* file) : file_(file) {}
  ~StdioFile();
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  FILE* get() const { return file_; }
  // Closes the file held so far and takes ownership of `file`.
  void Reset(FILE* file);
  explicit operator bool() const { return file_ != nullptr; }

 private:
  FILE* file_ = nullptr;
};

// Opens `path` for binary reading; an error names the file.
Status OpenForReading(const std::string& path, StdioFile& file);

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
// says. The mark never stands in the way of the replacement.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string destination, Durability durability = Durability::kSynced,
                            ReadOnlyMark mark = ReadOnlyMark::kCarried);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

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

  std::string destination_;
  Durability durability_;
  ReadOnlyMark mark_;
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

// A file opened for reading and writing in place: never created or truncated.
class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  Status Open(const std::string& path);
  const std::string& path() const { return path_; }
  Status Size(uint64_t& size) const;
  Status WriteAt(uint64_t position, const uint8_t* data, size_t size);
  Status ReadAt(uint64_t position, uint8_t* data, size_t size) const;
  // Forces the file's data to disk.
  Status Sync();
  Status Close();

 private:
  std::string path_;
  int fd_ = -1;
};

// The read-only mark of the game's configuration file: on Windows its
// read-only attribute, which the game's profile writer honours; on POSIX
// systems the owner's missing write permission.
Status IsMarkedReadOnly(const std::string& path, bool& readOnly);
// Sets or clears the mark and changes nothing else about the file's mode.
Status SetReadOnlyMark(const std::string& path, bool marked);
inline Status ClearReadOnlyMark(const std::string& path) { return SetReadOnlyMark(path, false); }

}  // namespace mwp
