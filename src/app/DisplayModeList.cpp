/*
 * Narrows the system's display modes to those the game can use and turns them into entry texts,
 * reversing the order in one place so that modes and texts share an index.
 */
#include "app/DisplayModeList.h"

#include <cstdio>

#include "formats/GameScreen.h"

namespace mwp {

namespace {

// The game draws in 16-bit colour, at no less than its native screen size.
constexpr uint32_t kGameBitsPerPixel = 16;
constexpr int32_t kMinimumWidth = kNativeScreenWidth;
constexpr int32_t kMinimumHeight = kNativeScreenHeight;

}  // namespace

// A size reported twice is appended twice; 1280x599 is refused for its height alone.
void CollectDisplayMode(const ReportedDisplayMode& mode, DisplayModeList& list) {
  if (mode.bitsPerPixel == kGameBitsPerPixel && mode.width >= kMinimumWidth &&
      mode.height >= kMinimumHeight) {
    list.push_back(DisplayMode{mode.width, mode.height});
  }
}

Status CollectReportedDisplayModes(DisplayModeList& list) {
  std::vector<ReportedDisplayMode> reported;
  Status status = EnumerateDisplayModes(reported);
  if (!status.ok()) return status;
  for (const ReportedDisplayMode& mode : reported) CollectDisplayMode(mode, list);
  return Status::Ok();
}

std::string DisplayModeText(const DisplayMode& mode) {
  // Two int32_t values need at most 11 characters each, so with the "x" and the final null 24
  // bytes suffice.
  char text[32];
  std::snprintf(text, sizeof text, "%dx%d", static_cast<int>(mode.width),
                static_cast<int>(mode.height));
  return text;
}

std::vector<DisplayMode> ListedModes(const DisplayModeList& list) {
  // Reported as 800x600 then 1024x768, the modes come out as 1024x768 then 800x600.
  return std::vector<DisplayMode>(list.rbegin(), list.rend());
}

std::vector<std::string> DisplayModeEntries(const DisplayModeList& list) {
  std::vector<std::string> entries;
  entries.reserve(list.size());
  for (const DisplayMode& mode : ListedModes(list)) entries.push_back(DisplayModeText(mode));
  return entries;
}

}  // namespace mwp
