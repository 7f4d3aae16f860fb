#pragma once

// The command line's options as one table: each option's name, what it takes
// and which others it does not go with. The reading of the arguments, the
// refusal of options that do not go together and the option lines of the
// usage text all come from it, so that none of them can leave an option out.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mwp {

// What a command line can hold: the screen size, its one operand, and each
// option.
enum class Option : uint8_t {
  kSize,
  kGameDir,
  kWindowed,
  kRestore,
  kListModes,
  kListGames,
  kHelp,
  kVersion,
  kEndOfOptions,
};

// The arguments as read, before anything is acted on.
struct CommandLineArguments {
  bool Has(Option option) const { return (given & Bit(option)) != 0; }
  static uint32_t Bit(Option option) { return uint32_t{1} << static_cast<unsigned>(option); }

  uint32_t given = 0;  // a Bit for each option given, and for a screen size
  // The value of each option that takes one, as last given.
  std::map<Option, std::string> values;
  std::vector<std::string> operands;
  // The first argument in error, as a usage error says it; empty when every
  // argument is well formed.
  std::string firstProblem;
  // An argument that the system split other than its writer meant, said on
  // its own: the usage text would bury the one thing to change.
  std::string splitProblem;
};

// Reads the arguments (without the program's name).
CommandLineArguments ReadCommandLine(const std::vector<std::string>& arguments);

// Why the arguments given do not go together, as a usage error says it;
// empty when they do.
std::string OptionConflict(const CommandLineArguments& arguments);

// The usage text's lines for the operand and the options, each with what it
// does.
std::string OptionLines();

}  // namespace mwp
