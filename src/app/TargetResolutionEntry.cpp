#include "app/TargetResolutionEntry.h"

#include <cctype>
#include <limits>
#include <vector>

namespace mwp {
namespace {

// Pieces between the "x" separators; an empty piece at the very end does not
// count, as with the GUI library's default tokenizer.
std::vector<std::string> SplitAtX(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == 'x') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Leading blanks, an optional sign, then digits; whatever follows is ignored.
int32_t LeadingDecimal(const std::string& piece) {
  size_t i = 0;
  while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
  int64_t value = 0;
  bool anyDigit = false;
  for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
    anyDigit = true;
    value = value * 10 + (piece[i] - '0');
    if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return 0;
  }
  if (!anyDigit) return 0;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

bool ParseTargetResolution(const std::string& entry, TargetResolution& resolution) {
  std::vector<std::string> pieces = SplitAtX(entry);
  resolution = TargetResolution();
  if (pieces.size() < 2) return false;
  resolution.width = LeadingDecimal(pieces[0]);
  resolution.height = LeadingDecimal(pieces[1]);
  return true;
}

}  // namespace mwp
