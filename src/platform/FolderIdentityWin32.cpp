/*
 * Opens the folder without asking for read or write access and takes its identity from the handle.
 */
#include <windows.h>

#include "platform/FileSystemWin32.h"
#include "platform/FolderIdentity.h"

namespace mwp {

bool QueryFolderIdentity(const std::string& path, FolderIdentity& identity) {
  // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS; the handle then follows links.
  Handle folder(OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION information;
  if (!folder.valid() || !GetFileInformationByHandle(folder.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  identity.volume = information.dwVolumeSerialNumber;
  // The cast comes first because a 32-bit value can't be shifted by 32: high 1 and low 2 give
  // 0x100000002.
  identity.file =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

}  // namespace mwp
