// Windows half of BackgroundFlush.h: a duplicate handle, and FlushFileBuffers.
//
//   BackgroundFlush: HoldFile, FlushAndClose, Close

#include <io.h>
#include <windows.h>

#include "platform/BackgroundFlush.h"
#include "platform/FileSystemWin32.h"

namespace mwp {

// Duplicates a stream's handle so the file stays open after the writer closes its stream, then
// flushes and closes each duplicate in turn.
bool BackgroundFlush::HoldFile(FILE* stream, intptr_t& file) {
  const HANDLE own = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  HANDLE duplicate = nullptr;
  // The same access carries over, since FlushFileBuffers needs a handle that may write.
  if (own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &duplicate, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  file = reinterpret_cast<intptr_t>(duplicate);
  return true;
}

void BackgroundFlush::FlushAndClose(std::vector<Flushing>& batch) {
  for (Flushing& flushing : batch) {
    const HANDLE handle = reinterpret_cast<HANDLE>(flushing.file);
    // The error is read before CloseHandle can change it; a failed file keeps its own status and
    // the rest are still flushed.
    if (!FlushFileBuffers(handle)) flushing.status = LastErrorStatus("Can't write", flushing.named);
    CloseHandle(handle);
  }
}

void BackgroundFlush::Close(intptr_t file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

}  // namespace mwp
