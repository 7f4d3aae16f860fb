// The command line's manual page against its --help: the same synopsis, the
// same options and the same exit statuses, in the same order. When an option
// is added to the program and not to the page, or the other way round, this
// fails and names it.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameFolderFixture.h"

namespace mwp {
namespace {

using cli_test::Quote;
using cli_test::ReadText;
using cli_test::RunCommand;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// What --help says, read from its layout: the usage lines, the option column
// and the statuses that its "Exit status:" paragraph names.
struct HelpText {
  std::vector<std::string> synopsis;
  std::vector<std::string> options;
  std::vector<std::string> exitStatuses;
};

HelpText ReadHelp(const std::string& text) {
  HelpText help;
  const std::string usage = "usage: ";
  const std::string continuation = "       ";
  const std::string optionIndent = "  ";
  std::string exitParagraph;
  bool inUsage = false;
  bool inExitParagraph = false;
  for (const std::string& line : Lines(text)) {
    if (StartsWith(line, usage)) {
      help.synopsis.push_back(line.substr(usage.size()));
      inUsage = true;
    } else if (inUsage && StartsWith(line, continuation)) {
      help.synopsis.push_back(line.substr(continuation.size()));
    } else if (StartsWith(line, optionIndent) && line.size() > 2 && line[2] != ' ') {
      inUsage = false;
      // The option and its argument end where the two spaces before its
      // description begin.
      help.options.push_back(line.substr(2, line.find("  ", 2) - 2));
    } else {
      inUsage = false;
    }
    if (StartsWith(line, "Exit status:")) inExitParagraph = true;
    if (line.empty()) inExitParagraph = false;
    if (inExitParagraph) exitParagraph += line + " ";
  }
  // Each status is a number followed by " when " or " on ".
  for (size_t at = 0; at < exitParagraph.size();) {
    if (!std::isdigit(static_cast<unsigned char>(exitParagraph[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < exitParagraph.size() &&
           std::isdigit(static_cast<unsigned char>(exitParagraph[end]))) {
      ++end;
    }
    const bool startsAWord =
        at == 0 || !std::isalnum(static_cast<unsigned char>(exitParagraph[at - 1]));
    const std::string rest = exitParagraph.substr(end, 6);
    if (startsAWord && (StartsWith(rest, " when ") || StartsWith(rest, " on "))) {
      help.exitStatuses.push_back(exitParagraph.substr(at, end - at));
    }
    at = end;
  }
  return help;
}

// A line of the page's source as it reads: without font changes, and with
// roff's escaped minus as a plain one.
std::string Plain(const std::string& roff) {
  std::string plain;
  for (size_t at = 0; at < roff.size(); ++at) {
    if (roff.compare(at, 2, "\\f") == 0 && at + 2 < roff.size() &&
        std::string("BIRP").find(roff[at + 2]) != std::string::npos) {
      at += 2;
    } else if (roff.compare(at, 2, "\\-") == 0) {
      plain += '-';
      ++at;
    } else {
      plain += roff[at];
    }
  }
  return plain;
}

// The page's synopsis (the lines between .nf and .fi of SYNOPSIS), and the
// tags of the .TP paragraphs of OPTIONS and EXIT STATUS.
struct ManualPage {
  std::string heading;
  std::vector<std::string> synopsis;
  std::vector<std::string> options;
  std::vector<std::string> exitStatuses;
};

ManualPage ReadManualPage(const std::string& source) {
  ManualPage page;
  std::string section;
  bool filled = true;
  bool tagNext = false;
  for (const std::string& line : Lines(source)) {
    if (StartsWith(line, ".TH ")) {
      page.heading = line;
    } else if (StartsWith(line, ".SH ")) {
      section = line.substr(4);
    } else if (line == ".nf") {
      filled = false;
    } else if (line == ".fi") {
      filled = true;
    } else if (line == ".TP") {
      tagNext = true;
    } else if (tagNext) {
      tagNext = false;
      if (section == "OPTIONS") page.options.push_back(Plain(line));
      if (section == "EXIT STATUS") page.exitStatuses.push_back(Plain(line));
    } else if (section == "SYNOPSIS" && !filled && !StartsWith(line, ".")) {
      page.synopsis.push_back(Plain(line));
    }
  }
  return page;
}

class ManualPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto run = RunCommand(Quote(MWP_CLI_PATH) + " --help");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    helpText_ = run.out;
    pageSource_ = ReadText(MWP_MANUAL_PAGE_PATH);
    help_ = ReadHelp(helpText_);
    page_ = ReadManualPage(pageSource_);
  }
  std::string helpText_;
  std::string pageSource_;
  HelpText help_;
  ManualPage page_;
};

TEST_F(ManualPageTest, SaysWhatTheHelpSays) {
  struct Part {
    const char* name;
    const std::vector<std::string>& fromHelp;
    const std::vector<std::string>& fromPage;
  };
  const Part parts[] = {
      {"synopsis", help_.synopsis, page_.synopsis},
      {"options", help_.options, page_.options},
      {"exit statuses", help_.exitStatuses, page_.exitStatuses},
  };
  for (const Part& part : parts) {
    SCOPED_TRACE(part.name);
    // The reading of the help text must find something, or the comparison
    // would pass on two empty lists.
    EXPECT_GE(part.fromHelp.size(), 4u);
    EXPECT_EQ(part.fromPage, part.fromHelp);
  }
}

// The four numbers of "width A to B, height C to D" in `text`, its lines
// joined as a reader reads them; empty when it has no such words.
std::vector<std::string> ScreenSizeLimits(const std::string& text, const std::string& article) {
  std::string joined;
  for (const std::string& line : Lines(text)) joined += Plain(line) + " ";
  // Read by hand: GCC 12 warns about std::regex under the sanitizers.
  const std::string between[] = {"width ", " to ", ", " + article + "height ", " to "};
  for (size_t start = joined.find(between[0]); start != std::string::npos;
       start = joined.find(between[0], start + 1)) {
    std::vector<std::string> numbers;
    size_t at = start;
    for (const std::string& words : between) {
      if (joined.compare(at, words.size(), words) != 0) break;
      at += words.size();
      const size_t end = joined.find_first_not_of("0123456789", at);
      if (end == at || end == std::string::npos) break;
      numbers.push_back(joined.substr(at, end - at));
      at = end;
    }
    if (numbers.size() == 4) return numbers;
  }
  return {};
}

TEST_F(ManualPageTest, GivesTheScreenSizesOfTheHelp) {
  const std::vector<std::string> fromHelp = ScreenSizeLimits(helpText_, "");
  ASSERT_EQ(fromHelp.size(), 4u) << helpText_;
  EXPECT_EQ(ScreenSizeLimits(pageSource_, "the "), fromHelp);
}

TEST_F(ManualPageTest, NamesTheVersionOfTheBuild) {
  EXPECT_NE(page_.heading.find("Morvessan Widescreen Patch " MWP_VERSION "\""), std::string::npos)
      << page_.heading;
}

// The reading of --help that the comparison rests on, on a text of that
// layout: a missed or invented option would make the comparison meaningless.
TEST(HelpTextReading, FindsUsageOptionsAndStatuses) {
  const HelpText help = ReadHelp(
      "usage: tool [--a] X\n"
      "       tool --b\n"
      "\n"
      "Some words, such as --c, that name no option.\n"
      "\n"
      "  X          the thing;\n"
      "             more words with  two spaces\n"
      "  --a DIR    an option\n"
      "  --         the end\n"
      "\n"
      "Exit status: 0 when fine, 1 when not,\n"
      "2 on a usage error.\n"
      "\n"
      "Log: 9 when\n");
  EXPECT_EQ(help.synopsis, (std::vector<std::string>{"tool [--a] X", "tool --b"}));
  EXPECT_EQ(help.options, (std::vector<std::string>{"X", "--a DIR", "--"}));
  EXPECT_EQ(help.exitStatuses, (std::vector<std::string>{"0", "1", "2"}));
}

}  // namespace
}  // namespace mwp
