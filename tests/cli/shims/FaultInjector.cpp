// Preloaded (LD_PRELOAD) into the command-line tool by the fault sweeps: makes
// one chosen call on a file fail, or kills the process just before it, and can
// count the calls the process makes.
//
// Environment (all optional; without MWP_FAULT_FUNCTION nothing fails):
//   MWP_FAULT_FUNCTION     the function to disturb, one of the families below
//   MWP_FAULT_OCCURRENCE   which call of it, counting from 1 (default 1)
//   MWP_FAULT_ACTION       EIO, ENOSPC, EACCES, EPERM, EXDEV or EDQUOT: the call
//                          fails with that errno without being made; KILL: the
//                          process gets SIGKILL just before the call (default EIO)
//   MWP_FAULT_PATH_PREFIX  only calls on a path at or below this folder count,
//                          for calls on a descriptor the path it was opened as
//   MWP_FAULT_COUNT_FILE   at exit, "FUNCTION COUNT" lines of the calls counted
//   MWP_FAULT_TRACE_FILE   at exit, a "FUNCTION OCCURRENCE SITE" line for each
//                          call counted, SITE the caller's place in its program
//                          ("NAME+0xOFFSET", the same in every run of one build)
//   MWP_FAULT_FIRED_FILE   when the fault strikes, "FUNCTION OCCURRENCE PATH"
//
// A function is a family of libc entry points that do the same thing, counted
// together: glibc 2.36 exports stat and the like as functions of their own,
// and calls from inside libc (fopen's open, fwrite's write) never pass through
// here, so the stdio calls that write or read a file are members too.
//   rename: rename renameat renameat2      link: link linkat
//   unlink: unlink unlinkat                rmdir: rmdir
//   mkdir: mkdir mkdirat                   opendir: opendir
//   open: open open64 openat openat64 __open_2 __open64_2 __openat_2
//         __openat64_2 fopen fopen64
//   fsync, fdatasync, syncfs, sync_file_range, copy_file_range, fchmod
//   stat: stat stat64 lstat lstat64 fstat fstat64 fstatat fstatat64 statx
//   read: read pread pread64 fread         write: write pwrite pwrite64 fwrite fflush
//   chmod: chmod fchmodat

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

namespace {

enum Family {
  kRename,
  kLink,
  kUnlink,
  kRmdir,
  kMkdir,
  kOpendir,
  kOpen,
  kFsync,
  kFdatasync,
  kSyncfs,
  kSyncFileRange,
  kCopyFileRange,
  kFchmod,
  kStat,
  kRead,
  kWrite,
  kChmod,
  kFamilyCount
};

const char* const kFamilyNames[kFamilyCount] = {
    "rename", "link",      "unlink", "rmdir",           "mkdir",           "opendir", "open",
    "fsync",  "fdatasync", "syncfs", "sync_file_range", "copy_file_range", "fchmod",  "stat",
    "read",   "write",     "chmod"};

struct Errno {
  const char* name;
  int value;
};
const Errno kErrnos[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EACCES", EACCES},
                         {"EPERM", EPERM}, {"EXDEV", EXDEV},   {"EDQUOT", EDQUOT}};

struct Settings {
  int family = -1;
  unsigned long occurrence = 1;
  bool kill = false;
  int error = EIO;
  std::string prefix;      // without a trailing '/'
  std::string realPrefix;  // the same folder as the system names it
  const char* countFile = nullptr;
  const char* traceFile = nullptr;
  const char* firedFile = nullptr;
};

// Set while the shim makes calls of its own, which are passed through.
thread_local bool insideShim = false;

std::atomic<unsigned long> counts[kFamilyCount];

// The calls counted, in order, for the trace: far more than a run makes.
struct TracedCall {
  Family family;
  unsigned long occurrence;
  const void* caller;
};
constexpr size_t kMostTracedCalls = 1 << 16;
TracedCall traced[kMostTracedCalls];
std::atomic<size_t> tracedCount{0};

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A setting that the injector does not know ends the process: a sweep whose
// faults never strike would pass for one whose faults were all survived.
[[noreturn]] void Refuse(const char* variable, const char* value) {
  fprintf(stderr, "FaultInjector: %s=%s is not a setting it knows\n", variable, value);
  _exit(125);
}

const Settings& TheSettings() {
  static const Settings settings = [] {
    Settings chosen;
    if (const char* name = getenv("MWP_FAULT_FUNCTION")) {
      for (int family = 0; family < kFamilyCount; ++family) {
        if (strcmp(name, kFamilyNames[family]) == 0) chosen.family = family;
      }
      if (chosen.family < 0) Refuse("MWP_FAULT_FUNCTION", name);
    }
    if (const char* occurrence = getenv("MWP_FAULT_OCCURRENCE")) {
      chosen.occurrence = strtoul(occurrence, nullptr, 10);
      if (chosen.occurrence == 0) Refuse("MWP_FAULT_OCCURRENCE", occurrence);
    }
    if (const char* action = getenv("MWP_FAULT_ACTION")) {
      chosen.kill = strcmp(action, "KILL") == 0;
      bool known = chosen.kill;
      for (const Errno& error : kErrnos) {
        if (strcmp(action, error.name) == 0) {
          chosen.error = error.value;
          known = true;
        }
      }
      if (!known) Refuse("MWP_FAULT_ACTION", action);
    }
    if (const char* prefix = getenv("MWP_FAULT_PATH_PREFIX")) {
      chosen.prefix = WithoutTrailingSlash(prefix);
      char real[PATH_MAX];
      if (realpath(prefix, real) != nullptr) chosen.realPrefix = WithoutTrailingSlash(real);
    }
    chosen.countFile = getenv("MWP_FAULT_COUNT_FILE");
    chosen.traceFile = getenv("MWP_FAULT_TRACE_FILE");
    chosen.firedFile = getenv("MWP_FAULT_FIRED_FILE");
    return chosen;
  }();
  return settings;
}

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

std::string PathOfDescriptor(int fd) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = readlink(link, target, sizeof target);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// `path` as given, made absolute against `folder` (a descriptor or AT_FDCWD).
std::string AbsolutePath(int folder, const char* path) {
  if (path == nullptr) return "";
  if (path[0] == '/') return path;
  if (folder != AT_FDCWD) return PathOfDescriptor(folder) + "/" + path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

void WriteLine(const char* file, const std::string& line, int flags) {
  const int fd = open(file, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

// Which paths a call works on, found only when a prefix asks for them.
struct Target {
  int folder = AT_FDCWD;
  const char* path = nullptr;
  int fd = -1;
  const char* secondPath = nullptr;
  int secondFd = -1;
};

// Counts the call; true when it is to fail (errno set). A call to be killed
// never returns.
bool Strikes(Family family, const Target& target, const void* caller) {
  if (insideShim) return false;
  insideShim = true;
  const Settings& settings = TheSettings();
  std::string path;
  bool counted = settings.prefix.empty();
  if (!counted || settings.firedFile != nullptr) {
    const std::string candidates[] = {
        AbsolutePath(target.folder, target.path),
        target.fd >= 0 ? PathOfDescriptor(target.fd) : std::string(),
        AbsolutePath(target.folder, target.secondPath),
        target.secondFd >= 0 ? PathOfDescriptor(target.secondFd) : std::string()};
    for (const std::string& candidate : candidates) {
      if (candidate.empty()) continue;
      if (path.empty()) path = candidate;
      if (IsAtOrBelow(candidate, settings.prefix) || IsAtOrBelow(candidate, settings.realPrefix)) {
        counted = true;
        path = candidate;
        break;
      }
    }
  }
  bool strikes = false;
  if (counted) {
    const unsigned long occurrence = ++counts[family];
    if (settings.traceFile != nullptr) {
      const size_t slot = tracedCount++;
      if (slot < kMostTracedCalls) traced[slot] = TracedCall{family, occurrence, caller};
    }
    strikes = family == settings.family && occurrence == settings.occurrence;
    if (strikes && settings.firedFile != nullptr) {
      WriteLine(
          settings.firedFile,
          std::string(kFamilyNames[family]) + " " + std::to_string(occurrence) + " " + path + "\n",
          O_TRUNC);
    }
  }
  insideShim = false;
  if (!strikes) return false;
  if (settings.kill) kill(getpid(), SIGKILL);
  errno = settings.error;
  return true;
}

// Where `caller` is, by its program's or library's name and offset, which
// stay the same from run to run where the addresses do not.
std::string Site(const void* caller) {
  Dl_info info;
  if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) return "unknown";
  const char* slash = strrchr(info.dli_fname, '/');
  char offset[32];
  snprintf(offset, sizeof offset, "+0x%lx",
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(caller) -
                                      reinterpret_cast<uintptr_t>(info.dli_fbase)));
  return std::string(slash != nullptr ? slash + 1 : info.dli_fname) + offset;
}

__attribute__((destructor)) void WriteCountsAndTrace() {
  const Settings& settings = TheSettings();
  insideShim = true;
  if (settings.countFile != nullptr) {
    std::string text;
    for (int family = 0; family < kFamilyCount; ++family) {
      text +=
          std::string(kFamilyNames[family]) + " " + std::to_string(counts[family].load()) + "\n";
    }
    WriteLine(settings.countFile, text, O_TRUNC);
  }
  if (settings.traceFile != nullptr) {
    std::string text;
    const size_t count = std::min(tracedCount.load(), kMostTracedCalls);
    for (size_t i = 0; i < count; ++i) {
      text += std::string(kFamilyNames[traced[i].family]) + " " +
              std::to_string(traced[i].occurrence) + " " + Site(traced[i].caller) + "\n";
    }
    WriteLine(settings.traceFile, text, O_TRUNC);
  }
  insideShim = false;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

Target OnPath(const char* path) { return Target{AT_FDCWD, path, -1, nullptr, -1}; }
Target OnPaths(const char* path, const char* second) {
  return Target{AT_FDCWD, path, -1, second, -1};
}
Target OnDescriptor(int fd) { return Target{AT_FDCWD, nullptr, fd, nullptr, -1}; }
Target InFolder(int folder, const char* path) { return Target{folder, path, -1, nullptr, -1}; }
Target OnStream(FILE* stream) {
  return stream != nullptr ? OnDescriptor(fileno(stream)) : Target{};
}

// Whether open's optional third argument is there.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

// Each entry point: count, maybe fail, else the next definition (libc's, or
// a sanitizer's in front of it).
#define MWP_FORWARD(family, target, failure, name, type, ...)               \
  if (Strikes(family, target, __builtin_return_address(0))) return failure; \
  static const auto next = Next<type>(name);                                \
  return next(__VA_ARGS__)

extern "C" {

int rename(const char* from, const char* to) noexcept {
  MWP_FORWARD(kRename, OnPaths(from, to), -1, "rename", int (*)(const char*, const char*), from,
              to);
}
int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  MWP_FORWARD(kRename, InFolder(fromFolder, from), -1, "renameat",
              int (*)(int, const char*, int, const char*), fromFolder, from, toFolder, to);
}
int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned flags) noexcept {
  MWP_FORWARD(kRename, InFolder(fromFolder, from), -1, "renameat2",
              int (*)(int, const char*, int, const char*, unsigned), fromFolder, from, toFolder, to,
              flags);
}
int link(const char* from, const char* to) noexcept {
  MWP_FORWARD(kLink, OnPaths(from, to), -1, "link", int (*)(const char*, const char*), from, to);
}
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  MWP_FORWARD(kLink, InFolder(fromFolder, from), -1, "linkat",
              int (*)(int, const char*, int, const char*, int), fromFolder, from, toFolder, to,
              flags);
}
int unlink(const char* path) noexcept {
  MWP_FORWARD(kUnlink, OnPath(path), -1, "unlink", int (*)(const char*), path);
}
int unlinkat(int folder, const char* path, int flags) noexcept {
  MWP_FORWARD(kUnlink, InFolder(folder, path), -1, "unlinkat", int (*)(int, const char*, int),
              folder, path, flags);
}
int rmdir(const char* path) noexcept {
  MWP_FORWARD(kRmdir, OnPath(path), -1, "rmdir", int (*)(const char*), path);
}
int mkdir(const char* path, mode_t mode) noexcept {
  MWP_FORWARD(kMkdir, OnPath(path), -1, "mkdir", int (*)(const char*, mode_t), path, mode);
}
int mkdirat(int folder, const char* path, mode_t mode) noexcept {
  MWP_FORWARD(kMkdir, InFolder(folder, path), -1, "mkdirat", int (*)(int, const char*, mode_t),
              folder, path, mode);
}
DIR* opendir(const char* path) {
  MWP_FORWARD(kOpendir, OnPath(path), nullptr, "opendir", DIR * (*)(const char*), path);
}

// open's mode is there only when the flags ask for one.
#define MWP_MODE_ARGUMENT(mode)                                  \
  mode_t mode = 0;                                               \
  if (TakesMode(flags)) {                                        \
    va_list arguments;                                           \
    va_start(arguments, flags);                                  \
    mode = static_cast<mode_t>(va_arg(arguments, unsigned int)); \
    va_end(arguments);                                           \
  }

int open(const char* path, int flags, ...) {
  MWP_MODE_ARGUMENT(mode);
  MWP_FORWARD(kOpen, OnPath(path), -1, "open", int (*)(const char*, int, ...), path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  MWP_MODE_ARGUMENT(mode);
  MWP_FORWARD(kOpen, OnPath(path), -1, "open64", int (*)(const char*, int, ...), path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...) {
  MWP_MODE_ARGUMENT(mode);
  MWP_FORWARD(kOpen, InFolder(folder, path), -1, "openat", int (*)(int, const char*, int, ...),
              folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...) {
  MWP_MODE_ARGUMENT(mode);
  MWP_FORWARD(kOpen, InFolder(folder, path), -1, "openat64", int (*)(int, const char*, int, ...),
              folder, path, flags, mode);
}

// The checked versions that _FORTIFY_SOURCE builds call, for opens without a mode.
int __open_2(const char* path, int flags) {
  MWP_FORWARD(kOpen, OnPath(path), -1, "__open_2", int (*)(const char*, int), path, flags);
}
int __open64_2(const char* path, int flags) {
  MWP_FORWARD(kOpen, OnPath(path), -1, "__open64_2", int (*)(const char*, int), path, flags);
}
int __openat_2(int folder, const char* path, int flags) {
  MWP_FORWARD(kOpen, InFolder(folder, path), -1, "__openat_2", int (*)(int, const char*, int),
              folder, path, flags);
}
int __openat64_2(int folder, const char* path, int flags) {
  MWP_FORWARD(kOpen, InFolder(folder, path), -1, "__openat64_2", int (*)(int, const char*, int),
              folder, path, flags);
}
FILE* fopen(const char* path, const char* how) {
  MWP_FORWARD(kOpen, OnPath(path), nullptr, "fopen", FILE * (*)(const char*, const char*), path,
              how);
}
FILE* fopen64(const char* path, const char* how) {
  MWP_FORWARD(kOpen, OnPath(path), nullptr, "fopen64", FILE * (*)(const char*, const char*), path,
              how);
}

int fsync(int fd) { MWP_FORWARD(kFsync, OnDescriptor(fd), -1, "fsync", int (*)(int), fd); }
int fdatasync(int fd) {
  MWP_FORWARD(kFdatasync, OnDescriptor(fd), -1, "fdatasync", int (*)(int), fd);
}
int syncfs(int fd) noexcept {
  MWP_FORWARD(kSyncfs, OnDescriptor(fd), -1, "syncfs", int (*)(int), fd);
}
int sync_file_range(int fd, off64_t offset, off64_t length, unsigned flags) {
  MWP_FORWARD(kSyncFileRange, OnDescriptor(fd), -1, "sync_file_range",
              int (*)(int, off64_t, off64_t, unsigned), fd, offset, length, flags);
}
ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                        unsigned flags) {
  MWP_FORWARD(kCopyFileRange, (Target{AT_FDCWD, nullptr, in, nullptr, out}), -1, "copy_file_range",
              ssize_t(*)(int, off64_t*, int, off64_t*, size_t, unsigned), in, inOffset, out,
              outOffset, length, flags);
}
int fchmod(int fd, mode_t mode) noexcept {
  MWP_FORWARD(kFchmod, OnDescriptor(fd), -1, "fchmod", int (*)(int, mode_t), fd, mode);
}
int chmod(const char* path, mode_t mode) noexcept {
  MWP_FORWARD(kChmod, OnPath(path), -1, "chmod", int (*)(const char*, mode_t), path, mode);
}
int fchmodat(int folder, const char* path, mode_t mode, int flags) noexcept {
  MWP_FORWARD(kChmod, InFolder(folder, path), -1, "fchmodat",
              int (*)(int, const char*, mode_t, int), folder, path, mode, flags);
}

int stat(const char* path, struct stat* info) noexcept {
  MWP_FORWARD(kStat, OnPath(path), -1, "stat", int (*)(const char*, struct stat*), path, info);
}
int stat64(const char* path, struct stat64* info) noexcept {
  MWP_FORWARD(kStat, OnPath(path), -1, "stat64", int (*)(const char*, struct stat64*), path, info);
}
int lstat(const char* path, struct stat* info) noexcept {
  MWP_FORWARD(kStat, OnPath(path), -1, "lstat", int (*)(const char*, struct stat*), path, info);
}
int lstat64(const char* path, struct stat64* info) noexcept {
  MWP_FORWARD(kStat, OnPath(path), -1, "lstat64", int (*)(const char*, struct stat64*), path, info);
}
int fstat(int fd, struct stat* info) noexcept {
  MWP_FORWARD(kStat, OnDescriptor(fd), -1, "fstat", int (*)(int, struct stat*), fd, info);
}
int fstat64(int fd, struct stat64* info) noexcept {
  MWP_FORWARD(kStat, OnDescriptor(fd), -1, "fstat64", int (*)(int, struct stat64*), fd, info);
}
int fstatat(int folder, const char* path, struct stat* info, int flags) noexcept {
  MWP_FORWARD(kStat, InFolder(folder, path), -1, "fstatat",
              int (*)(int, const char*, struct stat*, int), folder, path, info, flags);
}
int fstatat64(int folder, const char* path, struct stat64* info, int flags) noexcept {
  MWP_FORWARD(kStat, InFolder(folder, path), -1, "fstatat64",
              int (*)(int, const char*, struct stat64*, int), folder, path, info, flags);
}
int statx(int folder, const char* path, int flags, unsigned mask, struct statx* info) noexcept {
  MWP_FORWARD(kStat, InFolder(folder, path), -1, "statx",
              int (*)(int, const char*, int, unsigned, struct statx*), folder, path, flags, mask,
              info);
}

ssize_t read(int fd, void* buffer, size_t size) {
  MWP_FORWARD(kRead, OnDescriptor(fd), -1, "read", ssize_t(*)(int, void*, size_t), fd, buffer,
              size);
}
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  MWP_FORWARD(kRead, OnDescriptor(fd), -1, "pread", ssize_t(*)(int, void*, size_t, off_t), fd,
              buffer, size, offset);
}
ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  MWP_FORWARD(kRead, OnDescriptor(fd), -1, "pread64", ssize_t(*)(int, void*, size_t, off64_t), fd,
              buffer, size, offset);
}
size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
  MWP_FORWARD(kRead, OnStream(stream), 0, "fread", size_t(*)(void*, size_t, size_t, FILE*), buffer,
              size, count, stream);
}
ssize_t write(int fd, const void* buffer, size_t size) {
  MWP_FORWARD(kWrite, OnDescriptor(fd), -1, "write", ssize_t(*)(int, const void*, size_t), fd,
              buffer, size);
}
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  MWP_FORWARD(kWrite, OnDescriptor(fd), -1, "pwrite", ssize_t(*)(int, const void*, size_t, off_t),
              fd, buffer, size, offset);
}
ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
  MWP_FORWARD(kWrite, OnDescriptor(fd), -1, "pwrite64",
              ssize_t(*)(int, const void*, size_t, off64_t), fd, buffer, size, offset);
}
size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
  MWP_FORWARD(kWrite, OnStream(stream), 0, "fwrite", size_t(*)(const void*, size_t, size_t, FILE*),
              buffer, size, count, stream);
}
int fflush(FILE* stream) {
  MWP_FORWARD(kWrite, OnStream(stream), EOF, "fflush", int (*)(FILE*), stream);
}

}  // extern "C"
