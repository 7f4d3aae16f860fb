#include "app/CommandLineOptions.h"

#include <algorithm>
#include <initializer_list>

#include "app/ScreenSizeArgument.h"
#include "platform/ProgramArguments.h"

namespace mwp {
namespace {

// What an entry of the table takes from the command line.
enum class Form {
  kFlag,          // nothing: it is there or not
  kWithValue,     // the next argument, whatever it looks like
  kOperand,       // an argument that is no option
  kEndOfOptions,  // every argument after it is an operand
};

struct OptionRule {
  Option option;
  Form form;
  std::string name;                      // as typed; the operand's as the usage text names it
  std::string alias;                     // a second spelling, or ""
  std::string value;                     // the value's name in the usage text, or ""
  std::string valueInWords;              // the value as a usage error names it
  uint32_t excludes;                     // the Bits of the arguments it does not go with
  std::vector<std::string> description;  // its lines in the usage text
};

uint32_t Bits(std::initializer_list<Option> options) {
  uint32_t bits = 0;
  for (Option option : options) bits |= CommandLineArguments::Bit(option);
  return bits;
}

// Everything that says what to do, or on what. --help and --version are not
// among them: they win over whatever else is given.
const uint32_t kActingArguments = Bits({Option::kSize, Option::kGameDir, Option::kWindowed,
                                        Option::kRestore, Option::kListModes, Option::kListGames});

uint32_t EveryOtherArgument(Option option) {
  return kActingArguments & ~CommandLineArguments::Bit(option);
}

// The order is the usage text's.
const std::vector<OptionRule>& OptionTable() {
  static const std::vector<OptionRule> table = {
      {Option::kSize,
       Form::kOperand,
       "WIDTHxHEIGHT",
       "",
       "",
       "",
       0,
       {"the screen size, two decimal numbers such as 1280x720;", ScreenSizeLimits()}},
      {Option::kGameDir,
       Form::kWithValue,
       "--game-dir",
       "",
       "DIR",
       "a folder",
       0,
       {"the game folder (default: the current directory)"}},
      {Option::kWindowed,
       Form::kFlag,
       "--windowed",
       "",
       "",
       "",
       0,
       {"run the game in a window (default: fullscreen mode)"}},
      {Option::kRestore,
       Form::kFlag,
       "--restore",
       "",
       "",
       "",
       Bits({Option::kSize, Option::kWindowed}),
       {"put the game's original files back from \"Backup/\" (an undo;",
        "\"Backup/\" stays, so the tool can be applied again)"}},
      {Option::kListModes,
       Form::kFlag,
       "--list-modes",
       "",
       "",
       "",
       EveryOtherArgument(Option::kListModes),
       {"print the display modes that the dialog would offer, one a line"}},
      {Option::kListGames,
       Form::kFlag,
       "--list-games",
       "",
       "",
       "",
       EveryOtherArgument(Option::kListGames),
       {"print the game folders found in the Steam libraries and the",
        "folders programs are installed into, one a line"}},
      {Option::kHelp,
       Form::kFlag,
       "--help",
       "-h",
       "",
       "",
       0,
       {"print this text (wherever it stands, before any other option)"}},
      {Option::kVersion,
       Form::kFlag,
       "--version",
       "",
       "",
       "",
       0,
       {"print the version of this tool"}},
      {Option::kEndOfOptions,
       Form::kEndOfOptions,
       "--",
       "",
       "",
       "",
       0,
       {"end of the options: what follows is no option"}},
  };
  return table;
}

const OptionRule* FindOptionRule(const std::string& argument) {
  if (argument.empty()) return nullptr;
  for (const OptionRule& rule : OptionTable()) {
    if (rule.form == Form::kOperand) continue;
    if (argument == rule.name || argument == rule.alias) return &rule;
    if (rule.option == Option::kHelp && argument == SystemHelpArgument()) return &rule;
  }
  return nullptr;
}

bool TakesNoOtherArguments(const OptionRule& rule) {
  return rule.excludes != 0 && rule.excludes == EveryOtherArgument(rule.option);
}

// The name of an argument in a usage error.
std::string InWords(const OptionRule& rule) {
  return rule.form == Form::kOperand ? "resolution" : rule.name;
}

std::string RefusalOf(const OptionRule& rule) {
  if (TakesNoOtherArguments(rule)) return rule.name + " takes no other arguments";
  std::string refusal = rule.name + " takes no ";
  bool first = true;
  for (const OptionRule& other : OptionTable()) {
    if ((rule.excludes & CommandLineArguments::Bit(other.option)) == 0) continue;
    refusal += (first ? "" : " and no ") + InWords(other);
    first = false;
  }
  return refusal;
}

// Said where the system kept a quote that its writer meant to close the
// argument with: the one change to make, and how the argument would read.
std::string KeptQuoteProblem(const std::string& argument) {
  std::string meant = argument.substr(0, argument.find('"'));
  while (!meant.empty() && meant.back() == '\\') meant.pop_back();
  return "a backslash before the closing quote kept the quote in the argument " + argument +
         " (and joined to it what followed): leave out the last backslash before the closing "
         "quote" +
         (meant.empty() ? std::string() : ", as in \"" + meant + "\"") + ".";
}

}  // namespace

CommandLineArguments ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLineArguments read;
  auto problem = [&read](const std::string& text) {
    if (read.firstProblem.empty()) read.firstProblem = text;
  };
  for (const std::string& argument : arguments) {
    if (read.splitProblem.empty() && HoldsAQuoteTheSystemKept(argument)) {
      read.splitProblem = KeptQuoteProblem(argument);
    }
  }
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const OptionRule* rule = optionsEnded ? nullptr : FindOptionRule(argument);
    if (rule == nullptr) {
      if (!optionsEnded && !argument.empty() && argument[0] == '-') {
        problem("unknown option " + argument);
      } else {
        read.operands.push_back(argument);
        read.given |= CommandLineArguments::Bit(Option::kSize);
      }
      continue;
    }
    switch (rule->form) {
      case Form::kFlag:
        read.given |= CommandLineArguments::Bit(rule->option);
        break;
      case Form::kWithValue:
        // A folder named "--help" is still a folder.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
          problem(rule->name + " needs " + rule->valueInWords);
          ++i;
          break;
        }
        read.given |= CommandLineArguments::Bit(rule->option);
        read.values[rule->option] = arguments[++i];
        break;
      case Form::kEndOfOptions:
        optionsEnded = true;
        break;
      case Form::kOperand:  // never found by name
        break;
    }
  }
  return read;
}

std::string OptionConflict(const CommandLineArguments& arguments) {
  // An option that takes no other arguments speaks first: its refusal holds
  // whatever else was given.
  for (bool speaksFirst : {true, false}) {
    for (const OptionRule& rule : OptionTable()) {
      if (TakesNoOtherArguments(rule) != speaksFirst || !arguments.Has(rule.option)) continue;
      if ((rule.excludes & arguments.given) != 0) return RefusalOf(rule);
    }
  }
  return "";
}

std::string OptionLines() {
  // Where the descriptions begin, after the two spaces that indent a line.
  constexpr size_t kDescriptionColumn = 17;
  const std::string continuation(2 + kDescriptionColumn, ' ');
  std::string lines;
  for (const OptionRule& rule : OptionTable()) {
    std::string typed = rule.value.empty() ? rule.name : rule.name + " " + rule.value;
    // At least two spaces before the description, which is how a reader of
    // the text tells the two apart.
    typed.resize(std::max(kDescriptionColumn, typed.size() + 2), ' ');
    lines += "  " + typed + rule.description.front() + "\n";
    for (size_t i = 1; i < rule.description.size(); ++i) {
      lines += continuation + rule.description[i] + "\n";
    }
  }
  return lines;
}

}  // namespace mwp
