#include "widen/HudLayoutText.h"

#include <vector>

#include "formats/Frame16.h"

namespace mwp {
namespace {

// The bottom text window's position is this value minus the screen height.
constexpr int32_t kBottomWindowBase = 51;

// In unsigned arithmetic, so that any height gives the low 16 bits of the difference.
int16_t BottomWindowY(int32_t height) {
  const uint32_t position =
      static_cast<uint32_t>(kBottomWindowBase) - static_cast<uint32_t>(height);
  return static_cast<int16_t>(static_cast<uint16_t>(position));
}

}  // namespace

Status SetBottomWindowPosition(std::vector<uint8_t>& image, const std::string& name,
                               int32_t height) {
  if (SetFrame16Y(image, BottomWindowY(height))) return Status::Ok();
  return Status::Error("Can't set the window position in " + name +
                       ": the file is too short to be an image");
}

}  // namespace mwp
