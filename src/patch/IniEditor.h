#pragma once

// Editing of INI-style text such as the game's configuration file. The game
// reads the file with Windows' profile functions, so the editor finds sections
// and keys exactly where that reader finds them and replaces what it would
// read; every other byte of the text stays as it was.

#include <string>

namespace mwp {

// Returns `contents` with `key` of `section` set to `value`, so that the
// profile reader then reads `value` there and everything else as before.
// `section`, `key` and `value` are ASCII without line breaks; the names
// have no blanks at either end and `value` none at its start.
//
// The text as the reader sees it (IniEditor.cpp explains the details):
// - A UTF-8 byte order mark, or a UTF-16 one (little- or big-endian), is not
//   part of the text. UTF-16 text stays UTF-16 and new text is written in it;
//   any other text is taken byte by byte.
// - Every CR, LF or CR LF ends a line. Blanks are space, tab, VT, FF and ^Z;
//   the reader ignores them at both ends of a line and of a name or value.
// - A line that begins with '[' and holds a ']' starts a section, named by the
//   text between the '[' and the last ']'. Any other non-blank line is a key:
//   the text before its first '=' is the name and the rest the value; a line
//   without '=' is a key without a value. Comment lines are keys that no
//   sensible name matches.
// - Names match without regard to ASCII letter case. The reader uses only the
//   first section of a name and, in it, the first key of a name; later ones
//   are never read, so they are never changed.
//
// Writing:
// - A found key keeps its line and spelling; only its value is replaced (or
//   "=value" is added to a key line without '=').
// - A missing key becomes the line "<key>=<value>" after the last non-blank
//   line of its section, ahead of the blank lines before the next section.
// - A missing section becomes "[<section>]" and "<key>=<value>" at the end.
// - New lines end like the first line of the text that has a line break, or
//   in CR LF when none has one. A last line without one gets one first.
std::string SetProfileString(const std::string& contents, const std::string& section,
                             const std::string& key, const std::string& value);

// What the profile reader reads for `key` of `section`, without the blanks
// around it. False when it reads nothing there, so that it would fall back to
// its caller's default: no such section or key, or a key line without '='.
bool GetProfileString(const std::string& contents, const std::string& section,
                      const std::string& key, std::string& value);

// Returns `contents` without the line of `key` in `section` that the reader
// would read; later keys of that name, which the reader never reads, stay.
std::string RemoveProfileKey(const std::string& contents, const std::string& section,
                             const std::string& key);

}  // namespace mwp
