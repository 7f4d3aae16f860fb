#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "patch/IniEditor.h"

namespace mwp {
namespace {

struct SetCase {
  const char* name;
  std::string before;
  std::string after;
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class SetScreenWidthTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetScreenWidthTest, GivesExpectedText) {
  const SetCase& c = GetParam();
  EXPECT_EQ(SetProfileString(c.before, "Options", "Screen Width", "1024"), c.after);
}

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
        SetCase{"ExistingKeyOtherCaseAndBlanks",
                " [ oPTIONS ] \r\n\tscreen WIDTH = 800 \r\nScreen Height=600\r\n",
                " [ oPTIONS ] \r\n\tscreen WIDTH = 1024\r\nScreen Height=600\r\n"},
        SetCase{"ExistingKeyOnLastLineWithoutFinalBreak", "[Options]\nScreen Width=800",
                "[Options]\nScreen Width=1024"},
        SetCase{"ExistingEmptyValue", "[Options]\nScreen Width=\nDetail=2\n",
                "[Options]\nScreen Width=1024\nDetail=2\n"},
        SetCase{"SameKeyInOtherSectionsUntouched",
                "Screen Width=1\n[Other]\nScreen Width=640\n[Options]\nDetail=2\n[Last]\n"
                "Screen Width=2\n",
                "Screen Width=1\n[Other]\nScreen Width=640\n[Options]\nDetail=2\n"
                "Screen Width=1024\n[Last]\nScreen Width=2\n"},
        SetCase{"CommentsAndBlankLinesKept",
                "; game settings\n\n[Options]\n;Screen Width=640\n\nDetail=2\n; end\n\n",
                "; game settings\n\n[Options]\n;Screen Width=640\n\nDetail=2\n; end\n"
                "Screen Width=1024\n\n"},
        SetCase{"LineWithoutEqualsSignIsNoKey", "[Options]\nScreen Width\n",
                "[Options]\nScreen Width\nScreen Width=1024\n"},
        // A carriage return that ends the file is half a line break: the
        // section before it is found, and the break is completed.
        SetCase{"SectionHeaderEndingInALoneCarriageReturn", "[options\r",
                "[options\r\nScreen Width=1024\r\n"},
        SetCase{"MissingSectionAfterALoneCarriageReturn", "[Sound]\nVolume=5\r",
                "[Sound]\nVolume=5\r\n[Options]\nScreen Width=1024\n"}),
    [](const ::testing::TestParamInfo<SetCase>& param) { return std::string(param.param.name); });

std::string SetSize(const std::string& contents, const std::string& width,
                    const std::string& height) {
  std::string result = SetProfileString(contents, "Options", "Screen Width", width);
  return SetProfileString(result, "Options", "Screen Height", height);
}

TEST(SetProfileStringTest, SecondRunReplacesValuesOfFirst) {
  const std::string original = "[Options]\r\nDetail=2\r\n\r\n[Sound]\r\nVolume=5\r\n";
  const std::string expected =
      "[Options]\r\nDetail=2\r\nScreen Width=1280\r\nScreen Height=720\r\n\r\n"
      "[Sound]\r\nVolume=5\r\n";
  const std::string once = SetSize(original, "1024", "768");
  EXPECT_EQ(SetSize(once, "1280", "720"), expected);
  EXPECT_EQ(SetSize(SetSize(once, "1280", "720"), "1280", "720"), expected);
}

// Found by fuzzing: a section header on a last line that ended in a lone
// carriage return was missed the first time and found once a key had been
// appended, so a second run added "Screen Width" a second time.
TEST(SetProfileStringTest, SettingTheSameSizeAgainChangesNothing) {
  const std::string original("a\x01\0[op\n[options\r", 16);
  const std::string once = SetSize(original, "1024", "768");
  EXPECT_EQ(once, "a\x01" + std::string(1, '\0') +
                      "[op\n[options\r\nScreen Width=1024\nScreen Height=768\n");
  EXPECT_EQ(SetSize(once, "1024", "768"), once);
}

}  // namespace
}  // namespace mwp
