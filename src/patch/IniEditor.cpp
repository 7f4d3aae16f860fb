#include "patch/IniEditor.h"

// How the profile reader is taken to read a file. Each point was tried with
// GetPrivateProfileStringA under Wine 8.0, which stands in for Windows here:
//
// - Encoding: a file that begins with EF BB BF is UTF-8 after those bytes; one
//   that begins with FF FE is UTF-16 little-endian and one with FE FF UTF-16
//   big-endian after them. Anything else, UTF-16 without a mark included, is
//   text of the ANSI code page. The editor works on code units: bytes, or
//   16-bit units for UTF-16. That is exact because every character the reader
//   looks for (line breaks, blanks, '[', ']', '=') is ASCII, and neither UTF-8
//   nor a single-byte code page has an ASCII byte inside another character.
//   ASSUMED: the ANSI code page is a single-byte one; in a double-byte page
//   (Japanese, Chinese, Korean) the second byte of a character may look like
//   '[' or ']' to the editor.
// - A UTF-16 file with an odd number of bytes after its mark: the reader
//   makes a last character of the stray byte and whatever follows it in
//   memory. The editor leaves the stray byte at the very end and reads the
//   text without it. (What the reader makes of the line that the stray byte
//   joins can change when a line is added before it; that cannot be helped.)
// - Lines: every CR and every LF ends a line, so CR alone, LF alone and CR LF
//   all do, and so does a CR inside a file of LF lines. Blank lines do not
//   count. U+2028, U+0085 and other Unicode breaks do not end a line.
// - Blanks: TAB, LF, VT, FF, CR, ^Z (0x1A) and space, nothing else (not
//   U+00A0 or U+3000). They are stripped at both ends of a line, of a section
//   name between its brackets, of a key name before '=' and of a value.
// - Sections: a line whose first non-blank character is '[' and that holds a
//   ']' names a section by the text between the '[' and the LAST ']' ("[a]b]"
//   is "a]b"; "[Options] ; note" is "Options"). A '[' line without ']' is a
//   key line of the section before it.
// - Keys: the name is the text before the first '=', the value the text after
//   it ("a==1" has the value "=1"). A line without '=' is a key whose value is
//   missing: the reader finds the key and returns the caller's default, so a
//   key added below it would never be read. ';' starts no comment of its own:
//   ";Screen Width=1" is a key named ";Screen Width".
// - NUL: the reader splits lines and strips blanks with it in place, then
//   keeps names and values as C strings, so a name or value ends at its first
//   NUL: "[Options\0x]" is the section "Options", "[Options \0]" is not.
// - Matching: section and key names compare without regard to ASCII case; a
//   non-ASCII letter matches only itself (U+0130 does not match 'i').
// - Duplicates: only the first section of a name is searched; a key that only
//   a later section of the same name holds is not read. Within the section
//   the first key of a name wins.
// - Keys above the first section header belong to a section without a name,
//   which no lookup of a named section reaches.

#include <cstddef>
#include <vector>

namespace mwp {

namespace {

enum class Encoding { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

// The file as the reader decodes it: the mark it skips, the text as code
// units (a byte each unless UTF-16) and, for UTF-16 with an odd byte count,
// the stray last byte.
struct DecodedText {
  Encoding encoding = Encoding::kBytes;
  std::string byteOrderMark;
  std::u16string units;
  std::string strayByte;
};

bool StartsWith(const std::string& text, const char* prefix, size_t size) {
  return text.size() >= size && text.compare(0, size, prefix, size) == 0;
}

DecodedText Decode(const std::string& contents) {
  DecodedText decoded;
  size_t markSize = 0;
  if (StartsWith(contents, "\xEF\xBB\xBF", 3)) {
    markSize = 3;
  } else if (StartsWith(contents, "\xFF\xFE", 2)) {
    decoded.encoding = Encoding::kUtf16LittleEndian;
    markSize = 2;
  } else if (StartsWith(contents, "\xFE\xFF", 2)) {
    decoded.encoding = Encoding::kUtf16BigEndian;
    markSize = 2;
  }
  decoded.byteOrderMark = contents.substr(0, markSize);

  if (decoded.encoding == Encoding::kBytes) {
    for (size_t i = markSize; i < contents.size(); ++i) {
      decoded.units.push_back(static_cast<unsigned char>(contents[i]));
    }
    return decoded;
  }
  const bool bigEndian = decoded.encoding == Encoding::kUtf16BigEndian;
  size_t i = markSize;
  for (; i + 1 < contents.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(contents[i]);
    const unsigned second = static_cast<unsigned char>(contents[i + 1]);
    decoded.units.push_back(
        static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  decoded.strayByte = contents.substr(i);
  return decoded;
}

std::string Encode(const DecodedText& decoded, const std::u16string& units) {
  std::string bytes = decoded.byteOrderMark;
  bytes.reserve(bytes.size() + units.size() * 2 + decoded.strayByte.size());
  for (char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    switch (decoded.encoding) {
      case Encoding::kBytes:
        bytes += low;
        break;
      case Encoding::kUtf16LittleEndian:
        bytes += low;
        bytes += high;
        break;
      case Encoding::kUtf16BigEndian:
        bytes += high;
        bytes += low;
        break;
    }
  }
  return bytes + decoded.strayByte;
}

// ASCII text as code units of either kind.
std::u16string Units(const std::string& ascii) {
  std::u16string units;
  for (char c : ascii) units.push_back(static_cast<unsigned char>(c));
  return units;
}

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

bool IsBlank(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == u' '; }

// One line of the text, as offsets into it: [begin, contentEnd) is the text
// of the line, [contentEnd, end) its line break: CR LF, CR or LF, or nothing
// for a last line without one. Blank lines are lines too, so that new lines
// can be put before them.
struct Line {
  size_t begin;
  size_t contentEnd;
  size_t end;
};

std::vector<Line> SplitLines(const std::u16string& text) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t contentEnd = begin;
    while (contentEnd < text.size() && !IsLineBreak(text[contentEnd])) ++contentEnd;
    size_t end = contentEnd;
    if (end < text.size()) {
      const bool crLf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
      end += crLf ? 2 : 1;
    }
    lines.push_back({begin, contentEnd, end});
    begin = end;
  }
  return lines;
}

// A span [begin, end) of the text.
struct Span {
  size_t begin;
  size_t end;
};

Span Trimmed(const std::u16string& text, Span span) {
  while (span.begin < span.end && IsBlank(text[span.begin])) ++span.begin;
  while (span.end > span.begin && IsBlank(text[span.end - 1])) --span.end;
  return span;
}

// What the reader makes of one line.
struct ParsedLine {
  enum class Kind { kBlank, kSection, kKey };
  Kind kind = Kind::kBlank;
  Span name{0, 0};
  // Keys only: whether the line holds '=', and the value after it. A key
  // without '=' takes its value right after its name.
  bool hasEqualsSign = false;
  Span value{0, 0};
};

ParsedLine Parse(const std::u16string& text, const Line& line) {
  ParsedLine parsed;
  const Span content = Trimmed(text, {line.begin, line.contentEnd});
  if (content.begin == content.end) return parsed;

  if (text[content.begin] == u'[') {
    for (size_t close = content.end; close > content.begin + 1; --close) {
      if (text[close - 1] == u']') {
        parsed.kind = ParsedLine::Kind::kSection;
        parsed.name = Trimmed(text, {content.begin + 1, close - 1});
        return parsed;
      }
    }
  }

  parsed.kind = ParsedLine::Kind::kKey;
  size_t equals = content.begin;
  while (equals < content.end && text[equals] != u'=') ++equals;
  if (equals == content.end) {
    parsed.name = content;
    parsed.value = {content.end, content.end};
    return parsed;
  }
  parsed.hasEqualsSign = true;
  parsed.name = Trimmed(text, {content.begin, equals});
  parsed.value = Trimmed(text, {equals + 1, content.end});
  return parsed;
}

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The reader keeps names as C strings: a name ends at its first NUL.
bool NameIs(const std::u16string& text, Span name, const std::u16string& wanted) {
  if (name.end - name.begin < wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (AsciiLower(text[name.begin + i]) != AsciiLower(wanted[i])) return false;
  }
  return name.begin + wanted.size() == name.end || text[name.begin + wanted.size()] == 0;
}

// New lines follow the text's own convention: the first line break it has.
std::u16string LineBreakOf(const std::u16string& text, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (line.end > line.contentEnd) return text.substr(line.contentEnd, line.end - line.contentEnd);
  }
  return u"\r\n";
}

// The text with `insertion` put in after `line`, which gets a line break
// first when it has none.
std::u16string InsertedAfter(const std::u16string& text, const Line& line,
                             const std::u16string& lineBreak, const std::u16string& insertion) {
  const std::u16string head = text.substr(0, line.end);
  const std::u16string missingBreak = line.end == line.contentEnd ? lineBreak : u"";
  return head + missingBreak + insertion + text.substr(line.end);
}

// Where the reader finds a key: the first section of its name and, in it, the
// first key of its name.
struct KeyLookup {
  std::vector<Line> lines;
  size_t sectionIndex;  // lines.size() when the section is missing
  size_t keyIndex;      // lines.size() when the key is missing
  size_t lastNonBlank;  // of the section, where a new key goes
  ParsedLine key;
};

KeyLookup LookUp(const std::u16string& text, const std::u16string& section,
                 const std::u16string& key) {
  KeyLookup found;
  found.lines = SplitLines(text);
  const size_t count = found.lines.size();
  found.sectionIndex = 0;
  while (found.sectionIndex < count) {
    const ParsedLine parsed = Parse(text, found.lines[found.sectionIndex]);
    if (parsed.kind == ParsedLine::Kind::kSection && NameIs(text, parsed.name, section)) break;
    ++found.sectionIndex;
  }
  found.keyIndex = count;
  found.lastNonBlank = found.sectionIndex;
  for (size_t i = found.sectionIndex + 1; i < count; ++i) {
    const ParsedLine parsed = Parse(text, found.lines[i]);
    if (parsed.kind == ParsedLine::Kind::kSection) break;
    if (parsed.kind == ParsedLine::Kind::kBlank) continue;
    found.lastNonBlank = i;
    if (NameIs(text, parsed.name, key)) {
      found.keyIndex = i;
      found.key = parsed;
      break;
    }
  }
  return found;
}

std::u16string SetInText(const std::u16string& text, const std::u16string& section,
                         const std::u16string& key, const std::u16string& value) {
  const KeyLookup found = LookUp(text, section, key);
  const std::vector<Line>& lines = found.lines;
  const std::u16string lineBreak = LineBreakOf(text, lines);
  const std::u16string keyLine = key + u"=" + value + lineBreak;

  const std::u16string sectionLine = u"[" + section + u"]" + lineBreak;
  if (found.sectionIndex == lines.size()) {
    if (lines.empty()) return sectionLine + keyLine;
    return InsertedAfter(text, lines.back(), lineBreak, sectionLine + keyLine);
  }
  if (found.keyIndex < lines.size()) {
    const ParsedLine& parsed = found.key;
    const std::u16string replacement = parsed.hasEqualsSign ? value : u"=" + value;
    return text.substr(0, parsed.value.begin) + replacement + text.substr(parsed.value.end);
  }
  return InsertedAfter(text, lines[found.lastNonBlank], lineBreak, keyLine);
}

}  // namespace

std::string SetProfileString(const std::string& contents, const std::string& section,
                             const std::string& key, const std::string& value) {
  const DecodedText decoded = Decode(contents);
  return Encode(decoded, SetInText(decoded.units, Units(section), Units(key), Units(value)));
}

bool GetProfileString(const std::string& contents, const std::string& section,
                      const std::string& key, std::string& value) {
  const DecodedText decoded = Decode(contents);
  const KeyLookup found = LookUp(decoded.units, Units(section), Units(key));
  if (found.keyIndex == found.lines.size() || !found.key.hasEqualsSign) return false;
  value.clear();
  for (size_t i = found.key.value.begin; i < found.key.value.end; ++i) {
    const char16_t unit = decoded.units[i];
    // The reader hands the value over in the ANSI code page; what is not a
    // byte there is no digit either.
    value.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  return true;
}

std::string RemoveProfileKey(const std::string& contents, const std::string& section,
                             const std::string& key) {
  const DecodedText decoded = Decode(contents);
  const std::u16string& text = decoded.units;
  const KeyLookup found = LookUp(text, Units(section), Units(key));
  if (found.keyIndex == found.lines.size()) return contents;
  const Line& line = found.lines[found.keyIndex];
  return Encode(decoded, text.substr(0, line.begin) + text.substr(line.end));
}

}  // namespace mwp
