// The Windows command line's log of runs, in the player's LocalAppData, with
// the system it ran on: under Wine, Wine and its version.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "base/Sha256.h"
#include "support/RunLogRecord.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::Labelled;
using windows_test::BuildFilePath;
using windows_test::Wide;

// A variable's value has at most 32767 characters, so the buffer holds any value with its NUL. On
// success the length leaves out the NUL; a length as large as the buffer would mean that the value
// did not fit. An unset variable gives "".
std::string Environment(const wchar_t* name) {
  std::vector<wchar_t> value(32768);
  const DWORD length =
      GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return "";
  return windows_test::Utf8(std::wstring(value.data(), length));
}

// Wine's own answer, asked here; "" on Windows itself.
std::string WineVersion() {
  using WineVersionFunction = const char*(CDECL*)();
  // Only Wine's ntdll.dll exports this function, so a null pointer means Windows itself. The
  // module is loaded in every process and needs no loading or freeing. The step through void (*)()
  // keeps compilers from warning about a cast between unlike function types.
  const auto wineVersion = reinterpret_cast<WineVersionFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return wineVersion == nullptr ? "" : wineVersion();
}

// The records in `log` of runs on `game`, gathered by their marks; no line of
// the log may belong to none.
std::vector<testing_support::LoggedRecord> RecordsOf(const std::string& log,
                                                     const std::string& game) {
  const testing_support::LogReading reading = testing_support::ReadLog(log);
  EXPECT_TRUE(reading.strays.empty()) << testing_support::ShownStrays(reading);
  std::vector<testing_support::LoggedRecord> records;
  for (const testing_support::LoggedRecord& record : reading.records) {
    // The log also holds other runs, so records are picked by their folder. The line breaks on
    // both sides make the whole line match, and a folder inside this one is not taken for it.
    if (record.body.find("\nGame folder: " + game + "\n") != std::string::npos) {
      records.push_back(record);
    }
  }
  return records;
}

TEST(WindowsRunLogTest, ARunAndAnUndoAddTheirRecordsToTheLogInLocalAppData) {
  const std::string localAppData = Environment(L"LOCALAPPDATA");
  ASSERT_NE(localAppData, "");
  const std::string log = localAppData + "\\Morvessan Widescreen Patch\\patch.log";
  testing_support::ScratchFolder scratch;
  const std::string made = scratch.Path("game");
  ASSERT_EQ(windows_test::RunProgram(BuildFilePath(MWP_SAMPLE_GAME_PATH), {Wide(made)}, L""), 0);
  // The folder as the command line reads it back, with Windows' separators.
  std::string game = made + "\\";
  // The log shows backslashes only, so the scratch path's "/" must be turned before game is
  // compared: "C:/t/game\" becomes "C:\t\game\".
  for (char& c : game) c = c == '/' ? '\\' : c;
  // Read before the first run, since that run patches the file. Both records must name this same
  // fingerprint: the first for the untouched program, the second for the backup that is put back.
  const std::vector<uint8_t> executable = testing_support::ReadBytes(made + "/Morvessan.exe");
  const std::string fingerprint = std::to_string(executable.size()) + " bytes, SHA-256 " +
                                  ToHex(ComputeSha256(executable.data(), executable.size()));
  // The order matters: the undo needs the backup that the run before it leaves. The records are
  // matched to these cases by position, as the log adds each at its end.
  const struct {
    const wchar_t* argument;
    std::string request;
    std::string note;
  } cases[] = {
      {L"1280x720", "1280x720, fullscreen", "Pristine Morvessan.exe: " + fingerprint},
      {L"--restore", "undo, the original game files put back (--restore)",
       "Backup of Morvessan.exe: " + fingerprint},
  };
  std::vector<std::string> outputs;
  for (const auto& c : cases) {
    std::string output;
    ASSERT_EQ(windows_test::RunProgram(BuildFilePath(MWP_CLI_PATH),
                                       {L"--game-dir", Wide(game), c.argument}, L"", &output),
              0)
        << output;
    outputs.push_back(windows_test::WithoutCarriageReturns(output));
  }

  const std::vector<testing_support::LoggedRecord> records =
      RecordsOf(testing_support::ReadText(log), game);
  // Must stop the test on another count, because the loop below uses the record's index for cases
  // and outputs too.
  ASSERT_EQ(records.size(), 2u) << testing_support::ReadText(log);
  // Under Wine, its version and then the system below it.
  const std::string wine = WineVersion();
  const std::string underWine = wine.empty() ? "" : ", under Wine " + wine + " on ";
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(cases[i].request);
    const std::string& record = records[i].body;
    EXPECT_TRUE(testing_support::IsRecordHead(records[i].head, MWP_VERSION)) << records[i].head;
    // Splits the body where the program's line begins. What stands before depends on the machine
    // and is checked in parts; what follows is fully known and is compared whole.
    const size_t systemEnd = record.find("\nProgram: ");
    ASSERT_NE(systemEnd, std::string::npos) << record;
    const std::string system = record.substr(0, systemEnd);
    const std::string windows = "System: Windows ";
    EXPECT_EQ(system.substr(0, windows.size()), windows) << system;
    // The size is checked first so that the index stays inside the text. A digit must follow, as
    // in "System: Windows 10".
    EXPECT_TRUE(system.size() > windows.size() &&
                std::isdigit(static_cast<unsigned char>(system[windows.size()])))
        << system;
    EXPECT_NE(system.find(underWine), std::string::npos) << system;
    // The + 1 skips the line break that the search matched. The output the program printed must
    // appear in the log line for line, each under "Log: ".
    EXPECT_EQ(record.substr(systemEnd + 1),
              "Program: command line\nGame folder: " + game + "\nAsked for: " + cases[i].request +
                  "\n" + cases[i].note + "\n" + Labelled("Log: ", outputs[i]) + "Outcome: done\n");
  }
}

// A folder named with letters beyond ASCII: a pipe gets the command line's
// UTF-8 byte for byte, the same bytes that the log keeps.
TEST(WindowsRunLogTest, APipeGetsTheCommandLinesUtf8AsTheLogDoes) {
  const std::string log = Environment(L"LOCALAPPDATA") + "\\Morvessan Widescreen Patch\\patch.log";
  testing_support::ScratchFolder scratch;
  // "Mörvessan 游戏", missing.
  std::string missing = scratch.Path("M\xC3\xB6rvessan \xE6\xB8\xB8\xE6\x88\x8F");
  for (char& c : missing) c = c == '/' ? '\\' : c;
  std::string output;
  ASSERT_EQ(windows_test::RunProgram(BuildFilePath(MWP_CLI_PATH),
                                     {L"--game-dir", Wide(missing), L"--restore"}, L"", &output),
            1)
      << output;
  const std::string message = "Error! The game folder " + missing + " does not exist!";
  EXPECT_EQ(windows_test::WithoutCarriageReturns(output), message + "\n");
  // The message names the folder as it was given, but the record's folder line ends in a
  // backslash, so one is added for the search.
  const std::vector<testing_support::LoggedRecord> records =
      RecordsOf(testing_support::ReadText(log), missing + "\\");
  ASSERT_EQ(records.size(), 1u) << testing_support::ReadText(log);
  EXPECT_NE(records[0].body.find(message), std::string::npos) << records[0].body;
}

}  // namespace
}  // namespace mwp
