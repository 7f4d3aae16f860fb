/*
 * Runs the xrandr program and turns its text into the sizes and entries that tests compare
 * against. SizesReportedByXrandr reads the text line by line, keeping track of whether it is below
 * a connected output and which width still waits for its height. ExpectedEntries filters and
 * formats such a list and relies on its ascending order.
 */
#include "support/XrandrSizes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

namespace mwp {
namespace {

struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

std::string Output(const char* command) {
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command, "r"));
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, got);
  return text;
}

}  // namespace

// `xrandr --verbose` gives each mode's real size in "h: width N" and
// "v: height N" lines (a mode's name need not be its size). Output headers
// read "NAME connected ..." or "NAME disconnected ...".
std::vector<ScreenSize> SizesReportedByXrandr() {
  // The shell starts even where xrandr is missing and then gives no text, which the check for
  // "Screen " catches.
  const std::string text = Output("xrandr --verbose 2>/dev/null");
  EXPECT_NE(text.find("Screen "), std::string::npos) << "xrandr gave no screen";
  std::set<ScreenSize> sizes;
  bool inConnectedOutput = false;
  int width = -1;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string first;
    std::string second;
    words >> first >> second;
    if (line[0] != ' ' && line[0] != '\t') {
      // The whole word is compared, because "disconnected" contains "connected".
      inConnectedOutput = second == "connected";
      continue;
    }
    if (!inConnectedOutput) continue;
    std::string third;
    words >> third;
    if (first == "h:" && second == "width") {
      width = std::stoi(third);
    } else if (first == "v:" && second == "height" && width >= 0) {
      sizes.insert(ScreenSize(width, std::stoi(third)));
      // The width is spent, so a height line without a width line of its own adds no size.
      width = -1;
    }
  }
  return std::vector<ScreenSize>(sizes.begin(), sizes.end());
}

std::vector<std::string> ExpectedEntries(const std::vector<ScreenSize>& sizes) {
  std::vector<std::string> entries;
  // Walked backwards, which turns the ascending order into largest first.
  for (auto size = sizes.rbegin(); size != sizes.rend(); ++size) {
    if (size->first >= 800 && size->second >= 600) {
      entries.push_back(std::to_string(size->first) + "x" + std::to_string(size->second));
    }
  }
  return entries;
}

}  // namespace mwp
