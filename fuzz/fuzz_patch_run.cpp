// The whole patch run on a game folder made from the input, once or twice in a
// row. The input is a header of nine bytes:
//
//   0..1  width of the first run: 640 + (value % 3200), little-endian
//   2..3  height of the first run: 480 + (value % 2000)
//   4     bit 0: fullscreen; bit 1: a data.dat is present; bit 2: the
//         executable has its full size (else it is too short to patch, which
//         ends the run just before the patching, and each input runs much
//         faster); bit 3: a second run follows
//   5..8  width and height of the second run, as above
//
// and then the files of the game folder, in the order of kGameFiles, each
// ended by kSeparator; a file missing at the end of the input is not created.
// Whatever the run does, the backups it leaves must be the game's own files.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzReporter.h"
#include "StandInExecutable.h"
#include "exepatch/ExePatcher.h"
#include "formats/ByteOrder.h"
#include "patch/GameFiles.h"
#include "patch/PatchRun.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr std::string_view kSeparator = "#MWP";
constexpr size_t kHeaderBytes = 9;

// The files that the input supplies, relative to the game folder.
const std::vector<std::string>& GameFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> list = {
        mwp::kConfigName,
        std::string(mwp::kHudTextWindowFolder) + mwp::kHudTextWindowTop,
        std::string(mwp::kHudTextWindowFolder) + mwp::kHudTextWindowBottom,
        "data/Cache/Resources/Interface/HUD Pieces/Hud Background.frm16",
        "data/Cache/Resources/Interface/HUD Pieces/Hud Background Without Lion.frm16",
    };
    for (const char* name : mwp::kBackgroundNames) {
      list.push_back(std::string(mwp::kBackgroundFolder) + name);
    }
    return list;
  }();
  return files;
}

// A stand-in executable of the size the patching insists on, laid out as the
// executable check expects, made once. The short variant is its beginning.
const Bytes& StandInExecutable() {
  static const Bytes executable = [] {
    std::mt19937 random(1);
    Bytes bytes(mwp::kExpectedMinimumExecutableSize);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    mwp::WriteStandInExecutableHeader(bytes);
    return bytes;
  }();
  return executable;
}

mwp::TargetResolution Size(const uint8_t* bytes) {
  return mwp::TargetResolution{640 + mwp::LoadLE16(bytes) % 3200,
                               480 + mwp::LoadLE16(bytes + 2) % 2000};
}

void WriteFile(const fs::path& path, const uint8_t* bytes, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  if (!out) __builtin_trap();
}

// True when the file holds exactly `size` bytes equal to `bytes`.
bool FileHolds(const fs::path& path, const uint8_t* bytes, size_t size) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || static_cast<size_t>(in.tellg()) != size) return false;
  Bytes contents(size);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(size));
  return in && std::equal(contents.begin(), contents.end(), bytes);
}

// A file of the game folder as the run first finds it; the bytes belong to the
// input or to the stand-in executable.
struct Original {
  std::string backupName;
  const uint8_t* bytes;
  size_t size;
};

// One folder for the whole fuzzing process, emptied before every input and
// removed when the process ends.
class WorkFolder {
 public:
  WorkFolder()
      : path_(fs::temp_directory_path() / ("mwp-fuzz-patch-run-" + std::to_string(::getpid()))) {}
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const uint8_t flags = data[4];
  static const WorkFolder work;
  const fs::path game = work.path() / "game";
  fs::remove_all(game);
  fs::create_directories(game);

  // The game's own files as the run finds them, by bare name as in the backup folder.
  std::vector<Original> originals;
  const std::string_view rest(reinterpret_cast<const char*>(data) + kHeaderBytes,
                              size - kHeaderBytes);
  size_t start = 0;
  for (const std::string& relative : GameFiles()) {
    const size_t end = rest.find(kSeparator, start);
    if (end == std::string_view::npos) break;
    const uint8_t* bytes = data + kHeaderBytes + start;
    WriteFile(game / relative, bytes, end - start);
    originals.push_back({fs::path(relative).filename().string(), bytes, end - start});
    start = end + kSeparator.size();
  }
  const Bytes& executable = StandInExecutable();
  const size_t executableSize = (flags & 4) != 0 ? executable.size() : 4096;
  WriteFile(game / mwp::kExecutableName, executable.data(), executableSize);
  originals.push_back({mwp::kExecutableName, executable.data(), executableSize});
  if ((flags & 2) != 0) WriteFile(game / mwp::kArchiveName, data, 1);
  // The layout texts are always there; the run writes them anew.
  static constexpr std::string_view kLayoutText = "CStandAloneFrame\r\n{\r\n}\r\n";
  const auto* layoutBytes = reinterpret_cast<const uint8_t*>(kLayoutText.data());
  for (const char* name : {mwp::kHudLayoutText, mwp::kHudLayoutTextWithoutLion}) {
    WriteFile(game / mwp::kHudLayoutFolder / name, layoutBytes, kLayoutText.size());
    originals.push_back({name, layoutBytes, kLayoutText.size()});
  }

  mwp::PatchRequest request;
  request.gameFolder = game.string() + "/";
  request.size = Size(data);
  request.fullscreen = (flags & 1) != 0;
  SilentReporter reporter;
  mwp::RunPatch(request, reporter);
  if ((flags & 8) != 0) {
    request.size = Size(data + 5);
    mwp::RunPatch(request, reporter);
  }

  // A backup, once there, is the game's file as it was before the first run.
  const fs::path backups = game / mwp::kBackupFolderName;
  for (const Original& original : originals) {
    const fs::path backup = backups / original.backupName;
    if (fs::is_regular_file(backup) && !FileHolds(backup, original.bytes, original.size)) {
      __builtin_trap();
    }
  }
  return 0;
}
