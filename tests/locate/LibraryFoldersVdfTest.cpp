// Steam's list of libraries: both of its forms, Valve's quoting and comments,
// and damaged or oversized lists, which give what could be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locate/LibraryFoldersVdf.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using Libraries = std::vector<std::string>;

// The blocks are balanced: Nested(2) gives two opening blocks and two closing braces. What follows
// the text is thus back at the level where it began, and only the depth can stop the reading.
std::string Nested(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "\"d\" { ";
  for (size_t i = 0; i < depth; ++i) text += "} ";
  return text;
}

// An expected list that is shorter than the text shows where reading stopped: libraries completed
// before the damage are kept, and those after it are not looked for. Where a text is merely
// unusual, as with an empty path, reading goes on to the next library.
TEST(LibraryFoldersVdfTest, ReadsTheLibrariesOfEachFormAndWhatADamagedListHeldBeforeItsDamage) {
  struct Case {
    const char* what;
    std::string text;
    Libraries expected;
  };
  // In the two nesting cases the root block and the block "0" already take two levels.
  // Nested(kMaxLibraryListDepth - 2) therefore reaches the bound exactly and "/b" is still read,
  // while Nested(kMaxLibraryListDepth) goes two levels past it and ends the reading after "/a".
  // The binary text is given its length of 6 because it starts with a zero byte, at which a plain
  // literal would end.
  const Case cases[] = {
      {"modern, with apps and other keys",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
       "\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"123\"\n\t\t\"apps\"\n\t\t{\n"
       "\t\t\t\"228980\"\t\t\"1234\"\n\t\t}\n\t}\n"
       "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/run/media/mmcblk0p1\"\n\t}\n}\n",
       {"/home/u/.local/share/Steam", "/run/media/mmcblk0p1"}},
      {"old, with its report time",
       "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\r\n"
       "\t\"ContentStatsID\"\t\t\"-42\"\r\n\t\"1\"\t\t\"D:\\\\SteamLibrary\"\r\n"
       "\t\"2\"\t\t\"E:\\\\Games\\\\Steam\"\r\n}\r\n",
       {"D:\\SteamLibrary", "E:\\Games\\Steam"}},
      {"escapes: backslash, quote, and others kept",
       R"("libraryfolders" { "0" { "path" "C:\\My \"Games\"\q" } })",
       {"C:\\My \"Games\"\\q"}},
      {"comments anywhere outside a string",
       "// made by hand\n\"libraryfolders\" // the root\n{ \"0\" { // \"path\" \"/no\" }\n"
       "\"path\" \"/a//b\" } }",
       {"/a//b"}},
      {"bare tokens, a platform condition, a byte order mark",
       "\xEF\xBB\xBFlibraryfolders { 0 { path /bare [$LINUX] } }",
       {"/bare"}},
      {"a path outside a numbered library",
       R"("libraryfolders" { "path" "/x" "apps" { "path" "/y" } })",
       {}},
      {"another root key", R"("config" { "0" { "path" "/x" } "1" "/y" })", {}},
      {"an empty path", R"("libraryfolders" { "0" { "path" "" } "1" { "path" "/z" } })", {"/z"}},
      {"a string never closed",
       "\"libraryfolders\" { \"0\" { \"path\" \"/a\" } \"1\" { \"path\" \"/b",
       {"/a"}},
      {"a brace too many",
       R"("libraryfolders" { "0" { "path" "/a" } } } "1" { "path" "/b" })",
       {"/a"}},
      {"a block without a key",
       R"("libraryfolders" { "0" { "path" "/a" } { "path" "/b" } })",
       {"/a"}},
      {"nesting past the bound",
       "\"libraryfolders\" { \"0\" { \"path\" \"/a\" " + Nested(kMaxLibraryListDepth) +
           " } \"1\" { \"path\" \"/b\" } }",
       {"/a"}},
      {"nesting up to the bound",
       "\"libraryfolders\" { \"0\" { \"path\" \"/a\" " + Nested(kMaxLibraryListDepth - 2) +
           " } \"1\" { \"path\" \"/b\" } }",
       {"/a", "/b"}},
      {"nothing", "", {}},
      {"binary rubbish", std::string("\0\x01\xFF{{\"", 6), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LibraryFoldersInText(c.text), c.expected);
  }
}

TEST(LibraryFoldersVdfTest, AFileIsReadUpToTheBoundAndAnythingElseListsNothing) {
  testing_support::ScratchFolder folder("vdf");
  ASSERT_FALSE(folder.path().empty());
  // The line break at the end puts the padding's comment on a line of its own, so the list itself
  // is the same in both files.
  const std::string list = "\"libraryfolders\" { \"1\" { \"path\" \"/card\" } }\n";
  const auto bytes = [](const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  // Padded with a comment to exactly the bound, and one byte past it.
  const std::string padding = "//" + std::string(kMaxLibraryListBytes - list.size() - 2, 'x');
  // The padding is the bound less the list's size, its two slashes included, so list and padding
  // together are exactly kMaxLibraryListBytes long.
  const std::string atBound = folder.Write("at-bound.vdf", bytes(list + padding));
  const std::string pastBound = folder.Write("past-bound.vdf", bytes(list + padding + "x"));

  EXPECT_EQ(LibraryFoldersInFile(atBound), Libraries{"/card"});
  // A file past the bound is not cut to size and read: its first bytes hold the same complete
  // list, yet no library is expected.
  EXPECT_EQ(LibraryFoldersInFile(pastBound), Libraries{});
  EXPECT_EQ(LibraryFoldersInFile(folder.Path("missing.vdf")), Libraries{});
  // A folder's path exists but can't be read as a file, and it must give an empty list just as a
  // missing file does.
  EXPECT_EQ(LibraryFoldersInFile(folder.path()), Libraries{}) << "a folder";
}

}  // namespace
}  // namespace mwp
