// POSIX half of FilePaths.h, in the order of the header:
//
//   QueryPathKind, QueryFileLength, FileExists, DirExists, MakeDirs
//   CurrentDirectoryWithSeparator, SystemFullPath, WithTrailingSeparator
//   IsSameFile, FollowLinks, RemoveFile, RemoveEmptyFolder
//   MakeTemporaryFolderBeside, RenameFolderTo

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/FileErrors.h"
#include "platform/FilePaths.h"

namespace mwp {

// Answers what a path names, and makes, removes and renames files and folders, by direct POSIX
// calls whose errno ErrnoStatus turns into a Status. The type and length lookups use stat, so they
// judge what a symbolic link leads to. For QueryPathKind and IsSameFile a missing path (ENOENT or
// ENOTDIR) is an answer, not a failure. ErrnoStatus reads errno itself, so it must run before
// another call can change it, and code that finds a problem without a failed call sets errno
// first. MakeTemporaryFolderBeside and RenameFolderTo work as a pair and take folder paths that
// end in a separator.
Status QueryPathKind(const std::string& path, PathKind& kind) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      kind = PathKind::kMissing;
      return Status::Ok();
    }
    return ErrnoStatus("Can't look up", path);
  }
  kind = S_ISREG(info.st_mode)   ? PathKind::kFile
         : S_ISDIR(info.st_mode) ? PathKind::kFolder
                                 : PathKind::kOther;
  return Status::Ok();
}

bool QueryFileLength(const std::string& path, uint64_t& length) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  length = static_cast<uint64_t>(info.st_size);
  return true;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirExists(const std::string& path) {
  // The last character stays, so the root survives: "/tmp//" becomes "/tmp" and "///" becomes "/".
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  struct stat info;
  return ::stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status MakeDirs(const std::string& path) {
  std::string prefix;
  size_t start = 0;
  // Each pass takes the path up to its next slash, parents first: "/a/b" gives "", "/a" and
  // "/a/b".
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    prefix = path.substr(0, slash);
    start = slash + 1;
    if (prefix.empty() || DirExists(prefix)) continue;
    if (::mkdir(prefix.c_str(), 0777) == 0) continue;
    if (errno != EEXIST) return ErrnoStatus("Can't create directory", prefix);
    // Something of that name was there, or came meanwhile: only a folder serves.
    PathKind kind = PathKind::kMissing;
    Status status = QueryPathKind(prefix, kind);
    if (!status.ok()) return status;
    if (kind != PathKind::kFolder) {
      // The lookup succeeded, so the reason is put into errno by hand. A file gets here, and so
      // does a link that leads nowhere, which mkdir finds but stat does not.
      errno = ENOTDIR;
      return ErrnoStatus("Can't create directory", prefix);
    }
  }
  return Status::Ok();
}

std::string CurrentDirectoryWithSeparator() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means that the buffer is too small, and it doubles from 4096 to 8192 and so on. Any
    // other failure falls back to a relative path.
    if (errno != ERANGE) return "./";
    buffer.resize(buffer.size() * 2);
  }
  return WithTrailingSeparator(buffer.data());
}

std::string SystemFullPath(const std::string& path) { return path; }

std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

Status IsSameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  struct stat a;
  struct stat b;
  if (::stat(first.c_str(), &a) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Status::Ok() : ErrnoStatus("Can't look up", first);
  }
  if (::stat(second.c_str(), &b) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Status::Ok()
                                               : ErrnoStatus("Can't look up", second);
  }
  // An inode number is unique only within its device, so both must match. Two hard links to one
  // file count as the same.
  same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return Status::Ok();
}

Status FollowLinks(const std::string& path, std::string& target) {
  // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
  // deleter. A missing path is an error here.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (resolved == nullptr) return ErrnoStatus("Can't look up", path);
  target = resolved.get();
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ErrnoStatus("Can't remove", path);
  return Status::Ok();
}

Status RemoveEmptyFolder(const std::string& folder) {
  if (::rmdir(folder.c_str()) != 0 && errno != ENOENT) {
    return ErrnoStatus("Can't remove the folder", folder);
  }
  return Status::Ok();
}

Status MakeTemporaryFolderBeside(const std::string& folder, std::string& made) {
  // Without its separator the last name counts as a file name: "/g/A/" gives a folder like
  // "/g/.A.mwp-tmp004217", beside A and not inside it.
  const std::string name = folder.substr(0, folder.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryNameBeside(name);
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      made = candidate + "/";
      return Status::Ok();
    }
    if (errno != EEXIST) return ErrnoStatus("Can't create directory", folder);
  }
  errno = EEXIST;
  return ErrnoStatus("Can't create directory", folder);
}

Status RenameFolderTo(const std::string& from, const std::string& to) {
  const std::string source = from.substr(0, from.size() - 1);
  const std::string target = to.substr(0, to.size() - 1);
#ifdef __linux__
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return Status::Ok();
  }
  // EINVAL or ENOSYS means that the file system or the kernel lacks the no-replace rename, so the
  // check below takes over. Other errors, EEXIST among them, are final.
  if (errno != EINVAL && errno != ENOSYS) return ErrnoStatus("Can't create directory", to);
#endif
  // Where the system can't promise not to replace, a plain rename still
  // refuses a file or a folder that is not empty; an empty folder made in
  // between would be replaced, and nothing of the game's would be lost.
  struct stat info;
  // lstat does not follow a link, so even a link that leads nowhere counts as something in the
  // way.
  if (::lstat(target.c_str(), &info) == 0) {
    errno = EEXIST;
    return ErrnoStatus("Can't create directory", to);
  }
  if (::rename(source.c_str(), target.c_str()) != 0) {
    return ErrnoStatus("Can't create directory", to);
  }
  return Status::Ok();
}

}  // namespace mwp
