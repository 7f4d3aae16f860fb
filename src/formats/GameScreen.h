#pragma once

#include <cstdint>

namespace mwp {

// The screen the game was made for. Its images fit it as they are; only a
// wider screen calls for widened ones, and no smaller screen is offered.
constexpr int32_t kNativeScreenWidth = 800;
constexpr int32_t kNativeScreenHeight = 600;

}  // namespace mwp
