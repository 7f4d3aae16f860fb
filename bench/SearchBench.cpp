// The search for the game on made-up homes far larger than a player's: one
// Steam library of 10,000 game folders, and a library list naming 5,000
// libraries. The folders are made once, in the system's temporary folder,
// and the search then reads them from the file system's cache.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "locate/GameFolderSearch.h"

namespace mwp {
namespace {

namespace fs = std::filesystem;

constexpr int kGameFolders = 10000;
constexpr int kLibraries = 5000;

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A folder of made-up homes, removed when the program ends.
class BenchHomes {
 public:
  BenchHomes()
      : root_(fs::temp_directory_path() /
              ("mwp-search-bench-" + std::to_string(std::random_device{}()))) {
    const fs::path common = root_ / "one library" / "steamapps" / "common";
    for (int i = 0; i < kGameFolders; ++i) {
      WriteFile(common / ("Morvessan " + std::to_string(i)) / "Morvessan.exe", "MZ");
    }
    std::string list = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < kLibraries; ++i) {
      const fs::path library = root_ / "libraries" / std::to_string(i);
      WriteFile(library / "steamapps" / "common" / "Morvessan" / "Morvessan.exe", "MZ");
      list += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() +
              "\"\n\t}\n";
    }
    WriteFile(root_ / "listing Steam" / "steamapps" / "libraryfolders.vdf", list + "}\n");
  }
  ~BenchHomes() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  BenchHomes(const BenchHomes&) = delete;
  BenchHomes& operator=(const BenchHomes&) = delete;

  std::string Folder(const char* name) const { return (root_ / name).string() + "/"; }

 private:
  fs::path root_;
};

const BenchHomes& Homes() {
  static const BenchHomes homes;
  return homes;
}

void Search(benchmark::State& state, const char* steamFolder, size_t expected) {
  InstallPlaces places;
  places.steamFolders = {Homes().Folder(steamFolder)};
  for (auto _ : state) {
    const std::vector<std::string> found = FindGameFolders(places);
    if (found.size() != expected) {
      state.SkipWithError("the search did not find every game");
      break;
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["games"] = static_cast<double>(expected);
}

void BM_FindGameFoldersInALibraryOf10000GameFolders(benchmark::State& state) {
  Search(state, "one library", kGameFolders);
}
BENCHMARK(BM_FindGameFoldersInALibraryOf10000GameFolders)->Unit(benchmark::kMillisecond);

void BM_FindGameFoldersIn5000ListedLibraries(benchmark::State& state) {
  Search(state, "listing Steam", kLibraries);
}
BENCHMARK(BM_FindGameFoldersIn5000ListedLibraries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mwp
