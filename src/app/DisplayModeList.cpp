#include "app/DisplayModeList.h"

#include <cstdio>

#include "formats/GameScreen.h"

namespace mwp {

std::vector<DisplayMode> DisplayModeList;

namespace {

// The game draws in 16-bit colour, at no less than its native screen size.
constexpr uint32_t kGameBitsPerPixel = 16;
constexpr int32_t kMinimumWidth = kNativeScreenWidth;
constexpr int32_t kMinimumHeight = kNativeScreenHeight;

}  // namespace

void CollectDisplayMode(const ReportedDisplayMode& mode) {
  if (mode.bitsPerPixel == kGameBitsPerPixel && mode.width >= kMinimumWidth &&
      mode.height >= kMinimumHeight) {
    DisplayModeList.push_back(DisplayMode{mode.width, mode.height});
  }
}

Status CollectReportedDisplayModes() {
  std::vector<ReportedDisplayMode> reported;
  Status status = EnumerateDisplayModes(reported);
  if (!status.ok()) return status;
  for (const ReportedDisplayMode& mode : reported) CollectDisplayMode(mode);
  return Status::Ok();
}

std::string DisplayModeText(const DisplayMode& mode) {
  char text[32];
  std::snprintf(text, sizeof text, "%dx%d", static_cast<int>(mode.width),
                static_cast<int>(mode.height));
  return text;
}

std::vector<std::string> DisplayModeEntries() {
  std::vector<std::string> entries;
  entries.reserve(DisplayModeList.size());
  for (auto mode = DisplayModeList.rbegin(); mode != DisplayModeList.rend(); ++mode) {
    entries.push_back(DisplayModeText(*mode));
  }
  return entries;
}

}  // namespace mwp
