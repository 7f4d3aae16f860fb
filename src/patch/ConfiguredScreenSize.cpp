/*
 * Finds the game's configuration, reads it whole and takes the screen width and height from its
 * text, handing them back only as a pair. The path is settled first, then both values must be
 * found and parse as numbers. A failure at any step ends in nullopt, so the caller can't tell a
 * missing file from a bad value.
 */
#include "patch/ConfiguredScreenSize.h"

#include <cstdint>
#include <vector>

#include "patch/GameConfig.h"
#include "patch/GameFiles.h"
#include "patch/IniEditor.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/NameLookup.h"
#include "platform/ProtectedFolders.h"

namespace mwp {
namespace {

// No screen is near a hundred thousand pixels wide; a longer number is not a
// size, and would not fit the result.
constexpr size_t kLongestSizeDigits = 5;

// The length test comes before the loop, so the result is at most 99999 and the multiplication
// can't overflow. "1024" builds up as 1, 10, 102, 1024; a sign or a blank refuses the whole text,
// and "000" is refused at the end.
std::optional<int32_t> PlainPositiveNumber(const std::string& text) {
  if (text.empty() || text.size() > kLongestSizeDigits) return std::nullopt;
  int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number == 0) return std::nullopt;
  return number;
}

std::optional<TargetResolution> ScreenSizeIn(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, kLongestGameFile).ok()) return std::nullopt;
  const std::string contents(bytes.begin(), bytes.end());
  std::string width;
  std::string height;
  if (!GetProfileString(contents, kOptionsSection, kScreenWidthKey, width) ||
      !GetProfileString(contents, kOptionsSection, kScreenHeightKey, height)) {
    return std::nullopt;
  }
  const std::optional<int32_t> widthNumber = PlainPositiveNumber(width);
  const std::optional<int32_t> heightNumber = PlainPositiveNumber(height);
  if (!widthNumber || !heightNumber) return std::nullopt;
  return TargetResolution{*widthNumber, *heightNumber};
}

}  // namespace

std::optional<TargetResolution> ConfiguredScreenSize(const std::string& gameFolder) {
  std::string config;
  if (!FindAsTheGameDoes(gameFolder, kConfigName, config).ok()) return std::nullopt;
  // From its first write on, the game reads Windows' copy alone.
  const std::string store = VirtualStorePath(config);
  PathKind storeKind = PathKind::kMissing;
  // Once Windows' copy is found it decides alone, even when it gives no size. An empty path or a
  // failed query falls back to the folder's file.
  if (!store.empty() && QueryPathKind(store, storeKind).ok() && storeKind != PathKind::kMissing) {
    return ScreenSizeIn(store);
  }
  return ScreenSizeIn(config);
}

}  // namespace mwp
