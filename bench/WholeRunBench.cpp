// Whole patch runs against the least that they can cost: a copy of exactly
// the bytes that the run wrote, made by the kernel into a fresh folder of the
// same file system, and one wait for the disk.
//
//   whole_run_bench CLI PRISTINE SCRATCH [PAIRS [FIRST [REPEATED]]]
//
// The command line CLI runs as a child process, as a player runs it; its
// start-up counts against it. The copy is made in this process, without a
// process a file, so that the floor is the copy alone. Each pair is a run and
// the copy of what that run wrote (the files that are new, or whose identity,
// time or length changed, found by comparing the folder before and after);
// a first run starts from a fresh copy of PRISTINE, and the repeated run
// follows it at another size, so that it rewrites the files. The ratio of
// each pair is taken, so that a busy machine slows both alike; medians are
// printed, and the peak memory of a run.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "whole_run_bench: %s\n", what.c_str());
  std::exit(1);
}

// What tells a file that a run wrote from one it left alone: a new file, or
// one renamed into place, has another identity or time.
struct FileState {
  uint64_t identity = 0;
  int64_t time = 0;
  uint64_t length = 0;
  bool operator==(const FileState& other) const {
    return identity == other.identity && time == other.time && length == other.length;
  }
};

using FolderState = std::map<fs::path, FileState>;

FolderState StateOf(const fs::path& folder) {
  FolderState state;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    FileState file;
#ifdef _WIN32
    file.time = entry.last_write_time().time_since_epoch().count();
    file.length = entry.file_size();
    // A file renamed into place is another file: its index tells it where
    // its time may not.
    HANDLE handle = CreateFileW(entry.path().c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
      Fail("can't look at " + entry.path().string());
    }
    CloseHandle(handle);
    file.identity = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
#else
    struct stat info;
    if (::stat(entry.path().c_str(), &info) != 0) Fail("can't look at " + entry.path().string());
    file.identity = info.st_ino;
    file.time = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    file.length = static_cast<uint64_t>(info.st_size);
#endif
    state[entry.path()] = file;
  }
  return state;
}

std::vector<fs::path> WrittenBetween(const FolderState& before, const FolderState& after) {
  std::vector<fs::path> written;
  for (const auto& [path, state] : after) {
    auto it = before.find(path);
    if (it == before.end() || !(it->second == state)) written.push_back(path);
  }
  return written;
}

#ifdef _WIN32

// The file's bytes copied by the system, and flushed to disk, as the run's
// own writes are on Windows, one file at a time.
void CopyAndSync(const std::vector<fs::path>& files, const fs::path& to) {
  fs::create_directory(to);
  std::vector<fs::path> copies;
  for (size_t i = 0; i < files.size(); ++i) {
    copies.push_back(to / std::to_string(i));
    if (!CopyFileExW(files[i].c_str(), copies.back().c_str(), nullptr, nullptr, nullptr, 0)) {
      Fail("can't copy " + files[i].string());
    }
  }
  for (const fs::path& copy : copies) {
    HANDLE handle = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
      Fail("can't flush " + copy.string());
    }
    CloseHandle(handle);
  }
}

void SyncAll(const fs::path&) {}

// What a child cost besides its time.
struct ChildCost {
  long peakKib = 0;
  double cpuSeconds = 0;  // user and system
};

double CpuSecondsOf(const FILETIME& kernel, const FILETIME& user) {
  const auto seconds = [](const FILETIME& time) {
    return static_cast<double>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Runs the command line and waits for it.
ChildCost RunChild(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += L'"' + fs::path(argument).wstring() + L'"';
  }
  // What the command line says goes nowhere, as on Linux.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = nowhere;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
  if (!started) Fail("can't start " + arguments.front());
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (code != 0) Fail(arguments.front() + " failed");
  return {static_cast<long>(memory.PeakWorkingSetSize / 1024), CpuSecondsOf(kernel, user)};
}

// The processor time of this process so far, user and system.
double OwnCpuSeconds() {
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return CpuSecondsOf(kernel, user);
}

#else

// Each file copied by the kernel into the fresh folder `to`, then one wait
// for its whole file system.
void CopyAndSync(const std::vector<fs::path>& files, const fs::path& to) {
  fs::create_directory(to);
  for (size_t i = 0; i < files.size(); ++i) {
    const int in = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
    const fs::path copy = to / std::to_string(i);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) Fail("can't copy " + files[i].string());
    while (::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0) > 0) {
    }
    ::close(in);
    ::close(out);
  }
  const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) Fail("can't sync " + to.string());
  ::close(fd);
}

// Whatever earlier steps left on its way to disk, written before a step is
// timed, so that no step pays for another.
void SyncAll(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) Fail("can't sync " + folder.string());
  ::close(fd);
}

// What a child cost besides its time.
struct ChildCost {
  long peakKib = 0;
  double cpuSeconds = 0;  // user and system
};

double CpuSecondsOf(const struct rusage& usage) {
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the command line and waits for it.
ChildCost RunChild(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    Fail("can't start " + arguments.front());
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    Fail(arguments.front() + " failed");
  }
  return {usage.ru_maxrss, CpuSecondsOf(usage)};
}

// The processor time of this process so far, user and system.
double OwnCpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return CpuSecondsOf(usage);
}

#endif

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// The measures of one kind of run, pair by pair.
struct Measures {
  std::vector<double> run;
  std::vector<double> copy;
  std::vector<double> ratio;
  std::vector<double> runCpu;
  std::vector<double> copyCpu;
  long peakKib = 0;
  size_t files = 0;
  uintmax_t bytes = 0;

  void Print(const char* what) const {
    std::printf("%-14s %7.1f ms, %5.2f x its copy-and-sync (%.1f ms; %zu files, %.1f MB)\n", what,
                Median(run) * 1e3, Median(ratio), Median(copy) * 1e3, files,
                static_cast<double>(bytes) / 1e6);
    // Processor time is what a busy machine blurs least.
    std::printf("%-14s %7.1f ms of processor time, the copy %.1f ms\n", "", Median(runCpu) * 1e3,
                Median(copyCpu) * 1e3);
  }
};

// A run of `cli` at `size` on `game`, then the copy of what it wrote.
void MeasurePair(const std::string& cli, const fs::path& game, const std::string& size,
                 const fs::path& scratch, Measures& measures) {
  const FolderState before = StateOf(game);
  SyncAll(scratch);
  auto start = std::chrono::steady_clock::now();
  const ChildCost cost = RunChild({cli, "--game-dir", game.string(), size});
  const double run = Seconds(std::chrono::steady_clock::now() - start);
  const std::vector<fs::path> written = WrittenBetween(before, StateOf(game));
  SyncAll(scratch);
  const double cpuBefore = OwnCpuSeconds();
  start = std::chrono::steady_clock::now();
  CopyAndSync(written, scratch / "copy");
  const double copy = Seconds(std::chrono::steady_clock::now() - start);
  measures.copyCpu.push_back(OwnCpuSeconds() - cpuBefore);
  measures.runCpu.push_back(cost.cpuSeconds);
  measures.run.push_back(run);
  measures.copy.push_back(copy);
  measures.ratio.push_back(run / copy);
  measures.peakKib = std::max(measures.peakKib, cost.peakKib);
  measures.files = written.size();
  measures.bytes = 0;
  for (const fs::path& file : written) measures.bytes += fs::file_size(file);
  fs::remove_all(scratch / "copy");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: whole_run_bench CLI PRISTINE SCRATCH [PAIRS [FIRST [REPEATED]]]\n");
    return 2;
  }
  const std::string cli = argv[1];
  const fs::path pristine = argv[2];
  const fs::path scratch = argv[3];
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 15;
  const std::string firstSize = argc > 5 ? argv[5] : "2560x1440";
  const std::string repeatedSize = argc > 6 ? argv[6] : "1920x1080";
  const fs::path game = scratch / "game";
  Measures first;
  Measures repeated;
  for (int i = 0; i < pairs; ++i) {
    fs::remove_all(game);
    fs::copy(pristine, game, fs::copy_options::recursive);
    MeasurePair(cli, game, firstSize, scratch, first);
    MeasurePair(cli, game, repeatedSize, scratch, repeated);
  }
  std::printf("%d pairs of a run and a system copy of what it wrote plus one sync, medians:\n",
              pairs);
  first.Print(("first " + firstSize).c_str());
  repeated.Print(("then " + repeatedSize).c_str());
  std::printf("peak memory of a run: %ld MiB (%ld KiB)\n",
              std::max(first.peakKib, repeated.peakKib) / 1024,
              std::max(first.peakKib, repeated.peakKib));
  return 0;
}
