#include "widen/HudLayoutText.h"

#include <vector>

#include "platform/Files.h"

namespace mwp {
namespace {

// The bottom text window's position is this value minus the screen height.
constexpr int32_t kBottomWindowBase = 51;
// The image header's Y field: signed 16 bits, little-endian.
constexpr uint64_t kPositionOffset = 4;
constexpr size_t kPositionBytes = 2;

}  // namespace

Status WriteStandAloneFrameText(const std::string& path) {
  const std::vector<uint8_t> contents(StandAloneFrameText.begin(), StandAloneFrameText.end());
  // Every run writes the layout text again.
  return WriteFileAtomically(path, contents, Durability::kRegenerable);
}

Status SetBottomWindowPosition(const std::string& path, int32_t height) {
  // In unsigned arithmetic, so that any height gives the low 16 bits of the difference.
  const uint32_t position =
      static_cast<uint32_t>(kBottomWindowBase) - static_cast<uint32_t>(height);
  const uint8_t bytes[kPositionBytes] = {static_cast<uint8_t>(position),
                                         static_cast<uint8_t>(position >> 8)};
  RandomAccessFile file;
  Status status = file.Open(path);
  if (!status.ok()) return status;
  uint64_t size = 0;
  status = file.Size(size);
  if (!status.ok()) return status;
  // Writing past the end would grow the file; a file this short is no image.
  if (size < kPositionOffset + kPositionBytes) {
    return Status::Error("Can't set the window position in " + path +
                         ": the file is too short to be an image");
  }
  status = file.WriteAt(kPositionOffset, bytes, sizeof bytes);
  if (status.ok()) status = file.Sync();
  if (!status.ok()) return status;
  return file.Close();
}

}  // namespace mwp
