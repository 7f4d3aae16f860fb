// POSIX half of FilePaths.h, in the order of the header:
//
//   QueryPathKind, QueryFileLength, FileExists, DirExists, MakeDirs
//   CurrentDirectoryWithSeparator, SystemFullPath, WithTrailingSeparator
//   IsSameFile, FollowLinks, RemoveFile, RemoveEmptyFolder

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/FileErrors.h"
#include "platform/FilePaths.h"

namespace mwp {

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
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  struct stat info;
  return ::stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status MakeDirs(const std::string& path) {
  std::string prefix;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    prefix = path.substr(0, slash);
    start = slash + 1;
    if (prefix.empty() || DirExists(prefix)) continue;
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      return ErrnoStatus("Can't create directory", prefix);
    }
    if (!DirExists(prefix)) {
      errno = ENOTDIR;
      return ErrnoStatus("Can't create directory", prefix);
    }
  }
  return Status::Ok();
}

std::string CurrentDirectoryWithSeparator() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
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
  same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return Status::Ok();
}

Status FollowLinks(const std::string& path, std::string& target) {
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

}  // namespace mwp
