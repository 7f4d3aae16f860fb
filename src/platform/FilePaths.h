#pragma once

// Paths and what they name: the questions the rest of the tool asks of the
// file system before it reads or writes, and the names of its temporary files.
//
//   PathKind, QueryPathKind, QueryFileLength, FileExists, DirExists
//                                what a path names
//   MakeDirs                     a folder and its missing parents
//   CurrentDirectoryWithSeparator, SystemFullPath, WithTrailingSeparator
//                                paths as the system spells them
//   IsSameFile                   two paths to one file
//   FollowLinks                  the file at the end of symbolic links
//   RemoveFile, RemoveEmptyFolder
//   kTemporaryMarker, IsTemporaryName, FolderOf, TemporaryNameBeside
//                                the temporary files written beside others
//   MakeTemporaryFolderBeside, RenameFolderTo
//                                a folder filled under a temporary name and
//                                then given its own, whole
//
// A failure names the path and the system's reason.

#include <cstdint>
#include <string>

#include "base/Status.h"

namespace mwp {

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

// Whether two paths name the same file (after links: the same device and
// inode, or the same volume and file ID). False when either is missing.
Status IsSameFile(const std::string& first, const std::string& second, bool& same);

// The existing file that `path` names once every symbolic link on the way to
// it has been followed, as a full path: where a file that is replaced by
// renaming over it must be written, so that a link to it stays a link.
Status FollowLinks(const std::string& path, std::string& target);

// Removes a file; a file that is already gone is no error.
Status RemoveFile(const std::string& path);
// Removes an empty folder; a folder that is already gone is no error.
Status RemoveEmptyFolder(const std::string& folder);

// Every temporary file that this tool writes is named ".<name>.mwp-tmp" and
// six digits, beside the file it is meant to become. No game file is named so,
// and a run holding the folder's lock removes such leftovers of an interrupted
// run.
constexpr char kTemporaryMarker[] = ".mwp-tmp";
bool IsTemporaryName(const std::string& name);
// The folder that holds `path`, with its trailing separator ("" for a bare name).
std::string FolderOf(const std::string& path);
// The last name of `path`, after FolderOf.
std::string FileNameOf(const std::string& path);
// A fresh name of that pattern beside `path` (random digits; the caller
// creates it exclusively and tries again when it is taken).
std::string TemporaryNameBeside(const std::string& path);

// Creates a new, empty folder of the temporary pattern beside `folder` (which
// ends in a separator), so that files can be put into it out of sight and
// the whole appear under `folder`'s name at once (RenameFolderTo). `made`
// gets its path, with a trailing separator.
Status MakeTemporaryFolderBeside(const std::string& folder, std::string& made);
// Gives the folder `from` the name `to` (both end in a separator) in one
// step. Never replaces anything at `to`: a folder or file there fails it.
Status RenameFolderTo(const std::string& from, const std::string& to);

}  // namespace mwp
