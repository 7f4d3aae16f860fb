#pragma once

// Replacing a file by renaming another over it, and what a run asks before it
// does: whether the file and its folder may be replaced, a second name that
// lets a replacement be undone, and the read-only mark that a replacement
// carries or drops. The new file itself is written by AtomicFileWriter.
//
//   ReadOnlyMark
//   CheckWritable, CheckReplaceable, CheckFolderWritable
//                                 whether a file or a folder may be replaced
//   KeepAside, RenameOver         a replacement that can be undone
//   IsMarkedReadOnly, SetReadOnlyMark
//
// FileReplacement.cpp holds what is the same on every system;
// FileReplacementPosix.cpp and FileReplacementWin32.cpp each system's own.
// A failure names the file and the system's reason.

#include <string>

#include "base/Status.h"

namespace mwp {

// What becomes of the read-only mark of a file that a new one replaces.
enum class ReadOnlyMark {
  kCarried,  // the new file takes it over, with the rest of the old one's mode
  kDropped,  // the new file goes without it (a file the game must write)
};

// Whether the process may write the existing file `path`: it is opened for
// writing and closed again, so nothing about it changes. The message names the
// file and the system's reason, e.g. "Permission denied".
Status CheckWritable(const std::string& path);

// Whether the existing file `path` can be replaced by renaming another file
// over it, so far as the system lets that be known beforehand, the new file
// taking its read-only mark as `mark` says. On POSIX systems a file that is a
// mount point of its own (a bind mount) can't be, nor, for anyone but root,
// another user's file in a folder with the sticky bit that this user does not
// own; and a file whose mark is carried must be writable (CheckWritable), or
// it would be replaced on behalf of a user who may not change it. On Windows,
// a file that another program holds open, or that a running program holds as
// its image, can't be (the error is then of kind kInUse), nor one that the
// user may not change; its read-only attribute is no obstacle, since the
// replacement lifts it for the swap.
Status CheckReplaceable(const std::string& path, ReadOnlyMark mark);

// Whether the process may create and remove files in `folder`: a file of the
// temporary pattern is created there and removed again.
Status CheckFolderWritable(const std::string& folder);

// Gives the file at `path` a second name of the temporary pattern beside it,
// so that a replacement of `path` can be undone by renaming `kept` back over
// it: a hard link, or a finished copy where the file system has no hard links
// (FAT and exFAT, as on many SD cards). `kept` then holds that name; the
// caller removes it when it is no longer needed.
Status KeepAside(const std::string& path, std::string& kept);

// Renames `from` over `to` in one step: `to` names the old file or the new
// one at every moment. A read-only mark on `to` does not stand in the way.
Status RenameOver(const std::string& from, const std::string& to);

// The read-only mark of a file: on Windows its read-only attribute, which the
// game's profile writer honours; on POSIX systems the owner's missing write
// permission.
Status IsMarkedReadOnly(const std::string& path, bool& readOnly);
// Sets or clears the mark and changes nothing else about the file's mode.
Status SetReadOnlyMark(const std::string& path, bool marked);

}  // namespace mwp
