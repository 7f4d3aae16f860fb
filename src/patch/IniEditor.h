#pragma once

// Editing of INI-style text such as the game's configuration file, with the
// effect that the game's own platform gives its profile writer: one key of one
// section is set and everything else in the text stays byte for byte.

#include <string>

namespace mwp {

// Returns `contents` with `key` of `section` set to `value`.
//
// Reading the text:
// - Lines end in "\r\n" or "\n"; the last line may have no line break.
// - A section starts at a line whose first non-blank character is '['; its
//   name is the text up to the next ']' (or the line's end), without the blanks
//   around it. It runs to the next such line.
// - Within a section, a line holding '=' whose first non-blank character is
//   not ';' is a key; its name is the text before the first '=', without the
//   blanks around it. Comment lines, blank lines and lines without '=' are
//   never keys.
// - Section and key names match without regard to ASCII letter case; blanks
//   are spaces and tabs. Only the first matching section and, in it, the first
//   matching key count, as they are the ones a reader of the file finds.
//
// Writing:
// - An existing key keeps its line, its spelling and the blanks around '=';
//   only the old value text (after '=' and the blanks that follow it, up to the
//   line break) is replaced by `value`.
// - A missing key becomes the line "<key>=<value>" right after the last
//   non-blank line of its section, so that blank lines separating it from the
//   next section stay where they are.
// - A missing section becomes "[<section>]" and "<key>=<value>" at the end.
// - New lines end like the first line of the text that has a line break, or in
//   "\r\n" when none has one. A last line without a line break gets one before
//   a line is added after it.
std::string SetProfileString(const std::string& contents, const std::string& section,
                             const std::string& key, const std::string& value);

}  // namespace mwp
