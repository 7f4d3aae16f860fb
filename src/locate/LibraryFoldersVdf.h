#pragma once

// Steam's list of its game libraries, steamapps/libraryfolders.vdf, in
// Valve's KeyValues text:
//
//   file    := [BOM] pair*
//   pair    := key ( value | '{' pair* '}' )
//   key, value := quoted | bare
//   quoted  := '"' ( char | '\\' | '\"' | '\n' | '\t' )* '"'   (any other
//              backslash stays as it is)
//   bare    := characters up to white space, a quote or a brace
//   comment := '//' up to the end of the line, anywhere outside a quoted string
//   a bare token in square brackets after a value is a platform condition
//   ("[$WIN32]") and is passed over.
//
// Two forms list the libraries below the root key "libraryfolders" (any case):
//   modern:  "libraryfolders" { "0" { "path" "/home/u/.local/share/Steam"
//                                     "label" "" "apps" { "220" "1234" } }
//                               "1" { "path" "/run/media/mmcblk0p1" } }
//   old:     "LibraryFolders" { "TimeNextStatsReport" "1700000000"
//                               "1" "D:\\SteamLibrary" }
// A library is the "path" of a block whose key is a number (modern), or the
// value of a key that is a number (old). Other keys are passed over.
//
// Every read is bounded: the file is read only up to kMaxLibraryListBytes,
// blocks nest only kMaxLibraryListDepth deep, and a damaged text gives the
// libraries listed before the damage. Nothing here ever fails: a missing,
// unreadable or oversized file lists no library.

#include <cstddef>
#include <string>
#include <vector>

namespace mwp {

constexpr size_t kMaxLibraryListBytes = size_t{1} << 20;
// The modern form nests three deep ("apps" in a library); the rest is slack.
constexpr size_t kMaxLibraryListDepth = 16;

// The library folders that `text` lists, in its order, as written.
std::vector<std::string> LibraryFoldersInText(const std::string& text);

// The library folders that the file at `path` lists; none when it is missing,
// unreadable or larger than kMaxLibraryListBytes.
std::vector<std::string> LibraryFoldersInFile(const std::string& path);

}  // namespace mwp
