/*
 * Answers the query with a single stat, which follows links, so a link to a folder yields its
 * target's numbers.
 */
#include <sys/stat.h>

#include "platform/FolderIdentity.h"

namespace mwp {

bool QueryFolderIdentity(const std::string& path, FolderIdentity& identity) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.file = static_cast<uint64_t>(info.st_ino);
  return true;
}

}  // namespace mwp
