#include "app/DisplayText.h"

#include <cstddef>

namespace mwp {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// What a first byte promises: the length of its sequence (0 when it starts
// none) and the range of the second byte, which rules out overlong forms,
// UTF-16 surrogates and code points above U+10FFFF.
struct SequenceStart {
  size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

SequenceStart StartOf(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string WithInvalidUtf8Replaced(const std::string& text) {
  std::string valid;
  valid.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const SequenceStart start = StartOf(static_cast<unsigned char>(text[i]));
    // The end of the longest piece from i that a valid sequence could begin
    // with; a piece that stops short is replaced as a whole.
    size_t end = i + 1;
    if (start.length > 1 && end < text.size()) {
      const auto second = static_cast<unsigned char>(text[end]);
      if (second >= start.secondLow && second <= start.secondHigh) {
        ++end;
        while (end < i + start.length && end < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[end]))) {
          ++end;
        }
      }
    }
    if (end - i == start.length) {
      valid.append(text, i, start.length);
    } else {
      valid += kReplacementCharacter;
    }
    i = end;
  }
  return valid;
}

wxString ToDisplayText(const std::string& text) {
  return wxString::FromUTF8(WithInvalidUtf8Replaced(text));
}

}  // namespace mwp
