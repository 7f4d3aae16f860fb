#pragma once

#include <cstdint>

namespace mwp {

// The screen the game was made for. Its images fit it as they are; only a
// wider screen calls for widened ones, and no smaller screen is offered.
constexpr int32_t kNativeScreenWidth = 800;
constexpr int32_t kNativeScreenHeight = 600;

// A screen size in pixels: the one the player chose, which a run converts the
// game to. The front ends read it from what the player gave once, and the run
// hands the numbers on.
struct TargetResolution {
  int32_t width = 0;
  int32_t height = 0;
};

}  // namespace mwp
