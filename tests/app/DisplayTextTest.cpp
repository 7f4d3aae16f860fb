/*
 * Checks that WithInvalidUtf8Replaced swaps malformed UTF-8 for U+FFFD and keeps the rest, and
 * that ToDisplayText gives the same repair.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/DisplayText.h"

namespace mwp {
namespace {

struct RepairCase {
  const char* what;
  std::string text;
  std::string shown;  // UTF-8
};

// U+FFFD in UTF-8.
const std::string kR = "\xEF\xBF\xBD";

TEST(DisplayTextTest, InvalidPiecesBecomeReplacementCharactersAndTheRestStays) {
  // A sequence cut short counts as one piece, so E2 82 gives one mark. Bytes that can't begin or
  // continue a valid sequence count singly: ED A0 80 gives three. Some literals are split because
  // a hex escape would swallow a following letter such as b or e.
  const RepairCase cases[] = {
      {"valid text",
       "/games/Gr\xC3\xB6\xC3\x9F"
       "e/\xF0\x9F\x8E\xAE",
       "/games/Gr\xC3\xB6\xC3\x9F"
       "e/\xF0\x9F\x8E\xAE"},
      {"Latin-1 folder name", "/games/Spiele \xE4\xF6/Morvessan.exe",
       "/games/Spiele " + kR + kR + "/Morvessan.exe"},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a" + kR + "b"},
      {"sequence cut short, then ASCII",
       "a\xE2\x82"
       "b",
       "a" + kR + "b"},
      {"sequence cut short at the end", "a\xF0\x9F\x8E", "a" + kR},
      {"overlong slash", "\xC0\xAF", kR + kR},
      {"UTF-16 surrogate", "\xED\xA0\x80", kR + kR + kR},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kR + kR + kR + kR},
      {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WithInvalidUtf8Replaced(c.text), c.shown);
  }
  EXPECT_EQ(ToDisplayText("/games/Spiele \xE4/Backup/").utf8_string(),
            "/games/Spiele " + kR + "/Backup/");
}

}  // namespace
}  // namespace mwp
