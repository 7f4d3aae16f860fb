#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace mwp {

// The settings block that replaces the content of both HUD layout text files:
// twelve lines ending in CR LF, 192 bytes, no terminating zero.
inline constexpr std::string_view StandAloneFrameText =
    "CStandAloneFrame\r\n"
    "{\r\n"
    "\tRun Length Encode=1\r\n"
    "\tRLE All Copy=0\r\n"
    "\tCrop Color 0=1\r\n"
    "\tDo Dither=1\r\n"
    "\tLoss Less=0\r\n"
    "\tQuality=65\r\n"
    "\tCenter Hot Spot=0\r\n"
    "\tLoad Black Biased=0\r\n"
    "\tBlit Type=Transparent Mask\r\n"
    "}\r\n";
static_assert(StandAloneFrameText.size() == 192, "the layout text is 192 bytes");

// Stores 51 - height, in 16 bits, as the vertical position (the Y field of its
// Frame16 header) of the HUD's bottom text window image, given as its file's
// bytes; every other byte stays. A file too short to hold the field is left as
// it is, and the error names `name`.
Status SetBottomWindowPosition(std::vector<uint8_t>& image, const std::string& name,
                               int32_t height);

}  // namespace mwp
