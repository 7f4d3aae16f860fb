// The tool's own editor of the game's configuration file against the one that
// Windows offers. The game reads the file with Windows' profile reader, so for
// every form a configuration file may take, the two writers must leave files
// that this reader reads the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "WindowsTestSupport.h"
#include "patch/IniEditor.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using windows_test::Wide;

// One form that a configuration file may take. The name becomes part of the test's name, and
// exists = false means that no file is written before the first run, which differs from a file
// with no bytes in it.
struct ConfigForm {
  const char* name;
  std::string contents;
  bool exists = true;
};

// GoogleTest finds this by its name and parameter type, and so reports a failing form by its name
// and not by a dump of the struct.
void PrintTo(const ConfigForm& form, std::ostream* out) { *out << form.name; }

// Widens each character to two bytes, low byte first, so "[O" becomes FF FE 5B 00 4F 00. The zero
// high byte is right for ASCII input only.
std::string Utf16LeWithBom(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (char c : ascii) {
    text.push_back(c);
    text.push_back('\0');
  }
  return text;
}

// The other forms derived from this text depend on every line ending in CR LF, the last one
// included.
const std::string kPlain =
    "[Options]\r\nScreen Width=800\r\nScreen Height=600\r\nFullscreen=1\r\n[Sound]\r\nVolume=7\r\n";

// Swaps each CR LF pair for lineEnd and copies all else: "a\r\nb" with "\n" gives "a\nb". The
// extra step of i passes over the LF of the pair. At the last character compare sees one character
// only, which can't equal two, so it is copied.
std::string WithLineEnd(const std::string& crlfText, const std::string& lineEnd) {
  std::string text;
  for (size_t i = 0; i < crlfText.size(); ++i) {
    if (crlfText.compare(i, 2, "\r\n") == 0) {
      text += lineEnd;
      ++i;
    } else {
      text.push_back(crlfText[i]);
    }
  }
  return text;
}

// Each form is one test. Forms that lack the section or a key make the writers insert lines, and
// the others make them find and replace what is there.
const std::vector<ConfigForm>& Forms() {
  static const std::vector<ConfigForm> forms = {
      {"Plain", kPlain},
      {"MissingFile", "", false},
      {"EmptyFile", ""},
      {"MissingSection", "[Sound]\r\nVolume=7\r\n"},
      {"MissingKeys", "[Options]\r\nFullscreen=1\r\n\r\n[Sound]\r\nVolume=7\r\n"},
      {"OneKeyMissing", "[Options]\r\nScreen Height=600\r\n[Sound]\r\nVolume=7\r\n"},
      {"LfEndings", WithLineEnd(kPlain, "\n")},
      {"CrOnlyEndings", WithLineEnd(kPlain, "\r")},
      {"Utf8Bom", "\xEF\xBB\xBF" + kPlain},
      {"Utf8BomMissingSection", "\xEF\xBB\xBF[Sound]\r\nVolume=7\r\n"},
      {"Utf16LeBom", Utf16LeWithBom(kPlain)},
      {"BareKeyLine", "[Options]\r\nScreen Width\r\nScreen Height=600\r\n"},
      {"SpacesAroundNames",
       "[ Options ]\r\n  Screen Width  =  800  \r\n\tScreen "
       "Height\t=\t600\r\n[Sound]\r\nVolume=7\r\n"},
      {"OtherCase", "[OPTIONS]\r\nscreen width=800\r\nSCREEN HEIGHT=600\r\n"},
      {"DuplicateSections",
       "[Options]\r\nScreen Width=800\r\n[Sound]\r\nVolume=7\r\n[Options]\r\nScreen Height=600\r\n"
       "Screen Width=640\r\n"},
      {"DuplicateKeys",
       "[Options]\r\nScreen Width=800\r\nScreen Width=640\r\nScreen Height=600\r\n"},
      {"NoFinalNewline", "[Options]\r\nScreen Width=800\r\nScreen Height=600"},
      {"NoFinalNewlineKeysMissing", "[Sound]\r\nVolume=7\r\n[Options]\r\nFullscreen=1"},
      {"Comments",
       "; settings\r\n[Options]\r\n;Screen Width=1\r\nScreen Width=800\r\nScreen Height=600\r\n"},
      {"KeysBeforeAnySection", "Screen Width=5\r\n[Options]\r\nScreen Height=600\r\n"},
      {"TextAfterSectionName", "[Options] ; video\r\nScreen Width=800\r\nScreen Height=600\r\n"},
      {"BlankLinesBeforeNextSection",
       "[Options]\r\nFullscreen=1\r\n\r\n\r\n[Sound]\r\nVolume=7\r\n"},
  };
  return forms;
}

// Section -> its keys in file order with the value that the reader gives each.
using Reading = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// A list of names separated by NULs and ended by two, as the profile reader
// returns them.
std::vector<std::string> SplitNames(const std::vector<char>& buffer, DWORD length) {
  std::vector<std::string> names;
  // For "Options\0Sound\0" start goes 0, 8, 14, each step being the name's length and its NUL. An
  // empty name is the second NUL of the end. With a length of 0 nothing is read, so names left in
  // the buffer by an earlier call don't come back.
  for (size_t start = 0; start < length;) {
    std::string name(buffer.data() + start);
    if (name.empty()) break;
    start += name.size() + 1;
    names.push_back(name);
  }
  return names;
}

// Asks for the section names, then for each section's key names, then for each value by its key. A
// key that stands twice is listed twice, but both entries hold the value the reader finds for that
// name, which is what the game would get.
Reading ReadWithWindows(const std::string& file) {
  Reading reading;
  std::vector<char> buffer(1 << 16);
  const auto size = static_cast<DWORD>(buffer.size());
  DWORD length = GetPrivateProfileSectionNamesA(buffer.data(), size, file.c_str());
  // SplitNames returns copies and runs once before the loop, so the body may overwrite both buffer
  // and length.
  for (const std::string& section : SplitNames(buffer, length)) {
    // A null key asks for the names of all keys in the section instead of one value.
    length =
        GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), size, file.c_str());
    auto& keys = reading[section];
    for (const std::string& key : SplitNames(buffer, length)) {
      std::vector<char> value(4096);
      GetPrivateProfileStringA(section.c_str(), key.c_str(), "(none)", value.data(),
                               static_cast<DWORD>(value.size()), file.c_str());
      keys.emplace_back(key, value.data());
    }
  }
  return reading;
}

// "(none)" stands for a missing key, which keeps it apart from a key with an empty value.
std::string ReadValue(const std::string& file, const char* key) {
  std::vector<char> value(4096);
  GetPrivateProfileStringA("Options", key, "(none)", value.data(), static_cast<DWORD>(value.size()),
                           file.c_str());
  return value.data();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this function: the
// test is marked as failed, but its caller goes on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// The bytes with everything outside printable ASCII escaped, for messages.
std::string Visible(const std::string& bytes) {
  std::string text;
  // Read as unsigned, bytes from 0x80 up stay positive, so they fall to the last branch and print
  // as two hex digits, such as \xEF. The zero bytes of UTF-16 text show as \x00.
  for (unsigned char c : bytes) {
    if (c == '\n') {
      text += "\\n\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c >= 0x20 && c < 0x7F) {
      text.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

class ProfileWriterTest : public ::testing::TestWithParam<ConfigForm> {
 protected:
  testing_support::ScratchFolder scratch_;
};

// Two runs, as a player who tries one size and then another makes them.
const std::pair<const char*, const char*> kRuns[] = {{"1024", "768"}, {"1920", "1080"}};

TEST_P(ProfileWriterTest, EditorLeavesWhatWindowsReadsAsWindowsWouldWriteIt) {
  const ConfigForm& form = GetParam();
  // The profile functions take ANSI paths; the scratch folder's is plain ASCII.
  const std::string byWindows = scratch_.Path("windows.cfg");
  const std::string byEditor = scratch_.Path("editor.cfg");
  // Both writers start from the same bytes. For the missing file, Windows has to create its own,
  // and the editor starts from an empty text.
  if (form.exists) {
    WriteBytes(byWindows, form.contents);
    WriteBytes(byEditor, form.contents);
  }

  for (const auto& [width, height] : kRuns) {
    ASSERT_TRUE(WritePrivateProfileStringA("Options", "Screen Width", width, byWindows.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Options", "Screen Height", height, byWindows.c_str()));
    std::string edited =
        std::filesystem::exists(std::filesystem::u8path(byEditor)) ? ReadBytes(byEditor) : "";
    // SetProfileString works on text in memory and returns the new text, so the second call must
    // get the result of the first, or the width would be lost.
    edited = SetProfileString(edited, "Options", "Screen Width", width);
    edited = SetProfileString(edited, "Options", "Screen Height", height);
    WriteBytes(byEditor, edited);
  }

  // Windows' own result is the reference only if it stored the values.
  ASSERT_EQ(ReadValue(byWindows, "Screen Width"), "1920");
  ASSERT_EQ(ReadValue(byWindows, "Screen Height"), "1080");
  SCOPED_TRACE("\nwritten by Windows:\n" + Visible(ReadBytes(byWindows)) +
               "\nwritten by the editor:\n" + Visible(ReadBytes(byEditor)));
  EXPECT_EQ(ReadValue(byEditor, "Screen Width"), "1920");
  EXPECT_EQ(ReadValue(byEditor, "Screen Height"), "1080");
  // Compares every section and key, so lost, added or reordered keys that have nothing to do with
  // the screen size fail too. The bytes themselves may differ.
  EXPECT_EQ(ReadWithWindows(byEditor), ReadWithWindows(byWindows));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique, so a new form's name must keep to that.
INSTANTIATE_TEST_SUITE_P(ConfigurationFiles, ProfileWriterTest, ::testing::ValuesIn(Forms()),
                         [](const ::testing::TestParamInfo<ConfigForm>& form) {
                           return std::string(form.param.name);
                         });

}  // namespace
}  // namespace mwp
