// POSIX half of FileReading.h, in the order of the header:
//
//   ReadWholeFile, ReadFileEnd, AppendToFile, ListFolder, OpenForReading

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileErrors.h"
#include "platform/FileReading.h"
#include "platform/FileSystemPosix.h"
#include "platform/FilesInternal.h"

namespace mwp {

namespace {

// Reads from `start` to the end of the open regular file `fd`, `size` bytes
// long, into `contents`, and closes it. A file that shrank while it was read
// ends where it ends now.
Status ReadFromAndClose(int fd, const std::string& path, uint64_t start, uint64_t size,
                        std::vector<uint8_t>& contents) {
  // Both callers pass a start no greater than the size, so this subtraction can't wrap below zero.
  if (size - start > contents.max_size()) {
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = EFBIG;
    return ErrnoStatus("Can't read", path);
  }
  // The buffer never grows past the size found at opening, so bytes that another process adds
  // meanwhile are left out.
  contents.assign(static_cast<size_t>(size - start), 0);
  size_t filled = 0;
  while (filled < contents.size()) {
    // Each read names its own offset: with start 700 and size 1000, a first read of 200 bytes is
    // followed by one for 100 bytes at offset 900.
    const ssize_t got = ::pread(fd, contents.data() + filled, contents.size() - filled,
                                static_cast<off_t>(start + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Built before the close, which could overwrite the errno of the failed read.
      Status status = ErrnoStatus("Can't read", path);
      ::close(fd);
      return status;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  contents.resize(filled);
  ::close(fd);
  return Status::Ok();
}

}  // namespace

// Once the file is open, either the refusal here or ReadFromAndClose closes the descriptor. A file
// refused at opening or for its length leaves the contents as they were.
Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents, uint64_t limit) {
  int fd = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(path, "Can't read", fd, size);
  if (!status.ok()) return status;
  if (size > limit) {
    ::close(fd);
    return TooLongStatus(path, size, limit);
  }
  return ReadFromAndClose(fd, path, 0, size, contents);
}

Status ReadFileEnd(const std::string& path, uint64_t length, std::vector<uint8_t>& contents,
                   uint64_t& start) {
  int fd = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(path, "Can't read", fd, size);
  if (!status.ok()) return status;
  // For a length of 300, a file of 1000 bytes gives 700 and one of 200 bytes gives 0; comparing
  // first keeps the unsigned subtraction from wrapping.
  start = size > length ? size - length : 0;
  return ReadFromAndClose(fd, path, start, size, contents);
}

Status AppendToFile(const std::string& path, const std::string& text) {
  // Without waiting, as a pipe with no reader would block an ordinary open.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return ErrnoStatus("Can't append to", path);
  struct stat info;
  Status status;
  if (::fstat(fd, &info) != 0) {
    status = ErrnoStatus("Can't append to", path);
  } else if (!S_ISREG(info.st_mode)) {
    status = NotAFileStatus("Can't append to", path, info.st_mode);
  }
  // A failed check above skips the loop but still reaches the close. Empty text writes nothing,
  // though the open has already created a missing file.
  for (size_t written = 0; status.ok() && written < text.size();) {
    const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the message; treating it as a
      // failure also keeps the loop from spinning.
      if (step == 0) errno = ENOSPC;
      status = ErrnoStatus("Can't append to", path);
    } else {
      written += static_cast<size_t>(step);
    }
  }
  // Some file systems report a failed write only at the close. An earlier error is kept, being the
  // first cause.
  if (::close(fd) != 0 && status.ok()) status = ErrnoStatus("Can't append to", path);
  return status;
}

Status ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return ErrnoStatus("Can't read the folder", folder);
  for (;;) {
    // A null from readdir means either the end or a failure, and only errno tells them apart. It
    // is cleared each round, since adding a name may have changed it.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Saved before closedir can change it. After a failure the names read so far stay in the list.
  const int failure = errno;
  ::closedir(dir);
  if (failure != 0) {
    errno = failure;
    return ErrnoStatus("Can't read the folder", folder);
  }
  return Status::Ok();
}

Status OpenForReading(const std::string& path, StdioFile& file) {
  int fd = -1;
  uint64_t size = 0;
  Status status = OpenRegularFile(path, "Can't open", fd, size);
  if (!status.ok()) return status;
  FILE* stream = ::fdopen(fd, "rb");
  if (stream == nullptr) {
    // When fdopen fails the descriptor still belongs to this function; on success the stream owns
    // it and closes it.
    status = ErrnoStatus("Can't open", path);
    ::close(fd);
    return status;
  }
  file.Reset(stream);
  return Status::Ok();
}

}  // namespace mwp
