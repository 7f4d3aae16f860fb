#include "widen/HudLayoutText.h"

#include <algorithm>
#include <vector>

#include "formats/Frame16.h"
#include "platform/Files.h"

namespace mwp {
namespace {

// The bottom text window's position is this value minus the screen height.
constexpr int32_t kBottomWindowBase = 51;

}  // namespace

Status WriteStandAloneFrameText(const std::string& path) {
  const std::vector<uint8_t> contents(StandAloneFrameText.begin(), StandAloneFrameText.end());
  // Every run writes the layout text again.
  return WriteFileAtomically(path, contents, Durability::kRegenerable);
}

namespace {

// In unsigned arithmetic, so that any height gives the low 16 bits of the difference.
int16_t BottomWindowY(int32_t height) {
  const uint32_t position =
      static_cast<uint32_t>(kBottomWindowBase) - static_cast<uint32_t>(height);
  return static_cast<int16_t>(static_cast<uint16_t>(position));
}

}  // namespace

// The field is changed in place, and the file forced to disk; every other
// byte stays. A file too short to hold the field is left as it is.
Status SetBottomWindowPosition(const std::string& path, int32_t height) {
  RandomAccessFile file;
  Status status = file.Open(path);
  if (!status.ok()) return status;
  uint64_t size = 0;
  status = file.Size(size);
  if (!status.ok()) return status;
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, 16)));
  status = file.ReadAt(0, head.data(), head.size());
  if (!status.ok()) return status;
  // Writing past the end would grow the file; a file this short is no image.
  if (!SetFrame16Y(head, BottomWindowY(height))) {
    return Status::Error("Can't set the window position in " + path +
                         ": the file is too short to be an image");
  }
  status = file.WriteAt(0, head.data(), head.size());
  if (status.ok()) status = file.Sync();
  if (!status.ok()) return status;
  return file.Close();
}

Status SetBottomWindowPosition(std::vector<uint8_t>& image, const std::string& name,
                               int32_t height) {
  if (SetFrame16Y(image, BottomWindowY(height))) return Status::Ok();
  return Status::Error("Can't set the window position in " + name +
                       ": the file is too short to be an image");
}

}  // namespace mwp
