#include "app/ScreenSizeArgument.h"

namespace mwp {
namespace {

// No screen smaller than the game's own is offered, as in the dialog's list.
constexpr long kMinWidth = kNativeScreenWidth;
constexpr long kMinHeight = kNativeScreenHeight;
constexpr long kMaxSide = 16384;
constexpr size_t kMaxSideDigits = 5;

// The sizes a side may have, as "800 to 16384".
std::string SideRange(long low) { return std::to_string(low) + " to " + std::to_string(kMaxSide); }

// Decimal digits only, no sign or blanks, within [low, high]. Leading zeros
// do not count: 0800 is 800.
bool ParseSide(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const size_t firstSignificant = text.find_first_not_of('0');
  if (firstSignificant == std::string::npos) return false;  // zero
  const std::string digits = text.substr(firstSignificant);
  if (digits.size() > kMaxSideDigits) return false;
  value = std::stol(digits);
  return value >= low && value <= high;
}

}  // namespace

bool ParseScreenSizeArgument(const std::string& text, TargetResolution& size) {
  // The letter in either case: "1280X720" can mean nothing else.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long width = 0;
  long height = 0;
  if (!ParseSide(text.substr(0, x), kMinWidth, kMaxSide, width) ||
      !ParseSide(text.substr(x + 1), kMinHeight, kMaxSide, height)) {
    return false;
  }
  size = TargetResolution{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return true;
}

std::string ScreenSizeLimits() {
  return "width " + SideRange(kMinWidth) + ", height " + SideRange(kMinHeight);
}

std::string ScreenSizeProblem(const std::string& text) {
  return "resolution must be WIDTHxHEIGHT with a width of " + SideRange(kMinWidth) +
         " and a height of " + SideRange(kMinHeight) + ", not \"" + text + "\"";
}

}  // namespace mwp
