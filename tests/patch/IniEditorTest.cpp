/*
 * Tests the editor that sets, reads and removes one key in the text of a profile file. The
 * functions take the whole contents as a string and hand back the new text or the value, so no
 * file is touched. A table of before and after texts covers setting a key, and further tests
 * repeat the edit on its own result, which must not add the key twice. The last test checks that
 * reading and removing pick the same key, in UTF-16 text too.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "patch/IniEditor.h"

namespace mwp {
namespace {

using namespace std::string_literals;

struct SetCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores, or the test framework rejects it.
  const char* name;
  // A std::string and not a C string, because UTF-16 texts and some other cases contain NUL bytes,
  // at which a C string would end.
  std::string before;
  std::string after;
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class SetScreenWidthTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetScreenWidthTest, GivesExpectedText) {
  const SetCase& c = GetParam();
  // The names are passed in one spelling throughout; cases such as "[ oPTIONS ]" show that they
  // match whatever the letter case.
  EXPECT_EQ(SetProfileString(c.before, "Options", "Screen Width", "1024"), c.after);
}

// ASCII text as UTF-16 with its byte order mark, as a text editor saves it.
std::string Utf16(const std::string& ascii, bool bigEndian = false) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    // The braces list the two bytes one by one, so the NUL is kept. 'A' becomes 41 00 in
    // little-endian order and 00 41 in big-endian order. This holds for ASCII only, where the high
    // byte is zero.
    bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

// A missing key goes after the last line of its section that is not blank: after "Detail=2" and
// before the empty line that precedes [Sound]. A comment such as "; end" counts as a line that is
// not blank. A missing section goes to the end of the text, after a line break if the last line
// has none. Added lines follow the breaks already in the text, and "[Options]" alone, which has
// none, gets CRLF. A replaced value adds no break at the end. Byte order marks and the text's
// encoding are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetScreenWidthTest,
    ::testing::Values(
        SetCase{"MissingFile", "", "[Options]\r\nScreen Width=1024\r\n"},
        SetCase{"MissingSectionLf", "[Sound]\nVolume=5\n",
                "[Sound]\nVolume=5\n[Options]\nScreen Width=1024\n"},
        SetCase{"MissingSectionNoFinalBreak", "[Sound]\r\nVolume=5",
                "[Sound]\r\nVolume=5\r\n[Options]\r\nScreen Width=1024\r\n"},
        SetCase{"MissingKeyBeforeBlankLinesOfNextSection",
                "[Options]\r\nDetail=2\r\n\r\n[Sound]\r\nVolume=5\r\n",
                "[Options]\r\nDetail=2\r\nScreen Width=1024\r\n\r\n[Sound]\r\nVolume=5\r\n"},
        SetCase{"MissingKeyInLastSectionWithoutFinalBreak", "[Options]\nDetail=2",
                "[Options]\nDetail=2\nScreen Width=1024\n"},
        SetCase{"SectionHeaderOnly", "[Options]", "[Options]\r\nScreen Width=1024\r\n"},
        // Only the value is replaced; the blanks around it stay.
        SetCase{"ExistingKeyOtherCaseAndBlanks",
                " [ oPTIONS ] \r\n\tscreen WIDTH = 800 \r\nScreen Height=600\r\n",
                " [ oPTIONS ] \r\n\tscreen WIDTH = 1024 \r\nScreen Height=600\r\n"},
        SetCase{"ExistingKeyOnLastLineWithoutFinalBreak", "[Options]\nScreen Width=800",
                "[Options]\nScreen Width=1024"},
        SetCase{"ExistingEmptyValue", "[Options]\nScreen Width=  \nDetail=2\n",
                "[Options]\nScreen Width=1024  \nDetail=2\n"},
        SetCase{"SameKeyInOtherSectionsUntouched",
                "Screen Width=1\n[Other]\nScreen Width=640\n[Options]\nDetail=2\n[Last]\n"
                "Screen Width=2\n",
                "Screen Width=1\n[Other]\nScreen Width=640\n[Options]\nDetail=2\n"
                "Screen Width=1024\n[Last]\nScreen Width=2\n"},
        SetCase{"CommentsAndBlankLinesKept",
                "; game settings\n\n[Options]\n;Screen Width=640\n\nDetail=2\n; end\n\n",
                "; game settings\n\n[Options]\n;Screen Width=640\n\nDetail=2\n; end\n"
                "Screen Width=1024\n\n"},
        // The forms in which the game's reader found a value other than the
        // one the editor wrote.
        SetCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF[Options]\r\nScreen Width=800\r\n",
                "\xEF\xBB\xBF[Options]\r\nScreen Width=1024\r\n"},
        SetCase{"KeyLineWithoutEqualsSign", "[Options]\r\nScreen Width\r\nScreen Height=600\r\n",
                "[Options]\r\nScreen Width=1024\r\nScreen Height=600\r\n"},
        SetCase{"Utf16LittleEndianWithMark", Utf16("[Options]\r\nScreen Width=800\r\n"),
                Utf16("[Options]\r\nScreen Width=1024\r\n")},
        SetCase{"LinesEndingInCrAlone", "[Options]\rScreen Width=800\rScreen Height=600\r",
                "[Options]\rScreen Width=1024\rScreen Height=600\r"},
        // More of what the reader understands.
        SetCase{"KeyLineWithoutEqualsSignAndTrailingBlanks", "[Options]\nScreen Width \t\n",
                "[Options]\nScreen Width=1024 \t\n"},
        SetCase{"MissingKeyInCrFile", "[Options]\rDetail=2\r\r[Sound]\rVolume=5\r",
                "[Options]\rDetail=2\rScreen Width=1024\r\r[Sound]\rVolume=5\r"},
        SetCase{"CrInsideLfFile", "[Options]\rScreen Width=800\nDetail=2\n",
                "[Options]\rScreen Width=1024\nDetail=2\n"},
        SetCase{"MissingSectionAfterACr", "[Sound]\nVolume=5\r",
                "[Sound]\nVolume=5\r[Options]\nScreen Width=1024\n"},
        SetCase{"Utf16LittleEndianMissingSection", Utf16("[Sound]\r\nVolume=5"),
                Utf16("[Sound]\r\nVolume=5\r\n[Options]\r\nScreen Width=1024\r\n")},
        SetCase{"Utf16BigEndianWithMark", Utf16("[Options]\nDetail=2\n", true),
                Utf16("[Options]\nDetail=2\nScreen Width=1024\n", true)},
        SetCase{"Utf16MarkOnly", Utf16(""), Utf16("[Options]\r\nScreen Width=1024\r\n")},
        SetCase{"Utf16StrayLastByteStaysLast", Utf16("[Options]\r\n") + "Z",
                Utf16("[Options]\r\nScreen Width=1024\r\n") + "Z"},
        SetCase{"Utf8ByteOrderMarkOnly", "\xEF\xBB\xBF",
                "\xEF\xBB\xBF[Options]\r\nScreen Width=1024\r\n"},
        SetCase{"FirstOfDuplicateSections", "[Options]\nDetail=2\n[options]\nScreen Width=800\n",
                "[Options]\nDetail=2\nScreen Width=1024\n[options]\nScreen Width=800\n"},
        SetCase{"FirstOfDuplicateKeys", "[Options]\nScreen Width=800\nSCREEN WIDTH=900\n",
                "[Options]\nScreen Width=1024\nSCREEN WIDTH=900\n"},
        SetCase{"OtherBlanksOfTheReader",
                "[\tOptions\x0b]\r\n\x0cScreen Width\x1a=\x1a"
                "800\x1a\r\n",
                "[\tOptions\x0b]\r\n\x0cScreen Width\x1a=\x1a"
                "1024\x1a\r\n"},
        SetCase{"NoBreakSpaceIsNoBlank", "[Options]\n\xA0Screen Width=800\n",
                "[Options]\n\xA0Screen Width=800\nScreen Width=1024\n"},
        SetCase{"TextAfterTheSectionsBracket", "[Options] ; video\nScreen Width=800\n",
                "[Options] ; video\nScreen Width=1024\n"},
        SetCase{"SectionNameRunsToTheLastBracket", "[Options]]\nScreen Width=800\n",
                "[Options]]\nScreen Width=800\n[Options]\nScreen Width=1024\n"},
        SetCase{"BracketWithoutCloseIsAKeyLine", "[Options\rScreen Width=800\r",
                "[Options\rScreen Width=800\r[Options]\rScreen Width=1024\r"},
        SetCase{"NameEndsAtNul", "[Options\0old]\nScreen Width\0old=800\n"s,
                "[Options\0old]\nScreen Width\0old=1024\n"s},
        SetCase{"BlankBeforeNulIsPartOfTheName", "[Options \0]\nScreen Width=800\n"s,
                "[Options \0]\nScreen Width=800\n[Options]\nScreen Width=1024\n"s},
        SetCase{"ValueAfterTheFirstEqualsSign", "[Options]\nScreen Width==800\n",
                "[Options]\nScreen Width=1024\n"}),
    [](const ::testing::TestParamInfo<SetCase>& param) { return std::string(param.param.name); });

std::string SetSize(const std::string& contents, const std::string& width,
                    const std::string& height) {
  // Width goes first, so when both keys are missing the height, set by the second call, lands on
  // the line after it.
  std::string result = SetProfileString(contents, "Options", "Screen Width", width);
  return SetProfileString(result, "Options", "Screen Height", height);
}

TEST(SetProfileStringTest, SecondRunReplacesValuesOfFirst) {
  const std::string original = "[Options]\r\nDetail=2\r\n\r\n[Sound]\r\nVolume=5\r\n";
  const std::string expected =
      "[Options]\r\nDetail=2\r\nScreen Width=1280\r\nScreen Height=720\r\n\r\n"
      "[Sound]\r\nVolume=5\r\n";
  // Neither key exists yet, so both are inserted between "Detail=2" and the blank line.
  const std::string once = SetSize(original, "1024", "768");
  // Now both keys exist, so their values are replaced in place and no line is added.
  EXPECT_EQ(SetSize(once, "1280", "720"), expected);
  EXPECT_EQ(SetSize(SetSize(once, "1280", "720"), "1280", "720"), expected);
}

// Found by fuzzing: a last line that ended in a lone carriage return was read
// differently once a line had been appended, so a second run added
// "Screen Width" a second time.
TEST(SetProfileStringTest, SettingTheSameSizeAgainChangesNothing) {
  // The length is given because the text holds a NUL: 3 bytes, then 4 for "[op" and its break,
  // then 9 for "[options" and its carriage return, 16 in all. "[options" has no closing bracket,
  // so it is no section header and a new section must be appended.
  const std::string original("a\x01\0[op\n[options\r", 16);
  const std::string once = SetSize(original, "1024", "768");
  // The lone carriage return already ends the last line, so [Options] follows it directly, while
  // the added lines end in LF, the other break in the text. The NUL is joined on separately
  // because a plain literal would be cut off at it.
  EXPECT_EQ(once, "a\x01" + std::string(1, '\0') +
                      "[op\n[options\r[Options]\nScreen Width=1024\nScreen Height=768\n");
  // The second run must see [Options] as a line of its own after the carriage return, and so
  // replace the values instead of appending the section again.
  EXPECT_EQ(SetSize(once, "1024", "768"), once);
}

}  // namespace
}  // namespace mwp

namespace mwp {
namespace {

// Reading and removing find the same key as the profile reader, the first
// of its name in the first section of its name.
TEST(IniEditorTest, ReadsAndRemovesTheKeyTheReaderWouldRead) {
  struct Case {
    const char* contents;
    // False for a key line without an equals sign too: such a line gives no value to read, yet
    // RemoveProfileKey still takes it out.
    bool found;
    const char* value;
    // The text after one removal. Later duplicates stay: with 7, 8 and 9 set in turn, only the
    // line with 7 goes.
    const char* withoutIt;
  };
  const Case cases[] = {
      {"[Options]\r\nScreen Width = 1024 \r\nA=1\r\n", true, "1024", "[Options]\r\nA=1\r\n"},
      {"[options]\nscreen width=7\nScreen Width=8\n[Options]\nScreen Width=9\n", true, "7",
       "[options]\nScreen Width=8\n[Options]\nScreen Width=9\n"},
      {"\xEF\xBB\xBF[Options]\rScreen Width=640\rB=2", true, "640", "\xEF\xBB\xBF[Options]\rB=2"},
      {"[Options]\r\nScreen Width\r\n", false, "", "[Options]\r\n"},
      {"[Other]\r\nScreen Width=1\r\n", false, "", "[Other]\r\nScreen Width=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    std::string value;
    EXPECT_EQ(GetProfileString(c.contents, "Options", "Screen Width", value), c.found);
    // The value comes without the blanks around it, " 1024 " as "1024", and must still be empty
    // when no value was found.
    EXPECT_EQ(value, c.value);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveProfileKey(c.contents, "Options", "Screen Width"), c.withoutIt);
  }
  // The literal is split before the 5 because "\05" would be read as one octal escape. The 28
  // bytes are the mark and thirteen characters of two bytes each, so the text ends at the 5.
  const std::string utf16(
      "\xFF\xFE[\0O\0p\0t\0i\0o\0n\0s\0]\0\n\0W\0=\0"
      "5\0\n\0",
      28);
  std::string value;
  EXPECT_TRUE(GetProfileString(utf16, "Options", "W", value));
  // The value comes back as one plain byte, not as the two bytes it takes in the text.
  EXPECT_EQ(value, "5");
  // What remains is the mark and the ten characters of the header line, 2 + 20 = 22 bytes, still
  // in UTF-16.
  EXPECT_EQ(RemoveProfileKey(utf16, "Options", "W"),
            std::string("\xFF\xFE[\0O\0p\0t\0i\0o\0n\0s\0]\0\n\0", 22));
}

}  // namespace
}  // namespace mwp
