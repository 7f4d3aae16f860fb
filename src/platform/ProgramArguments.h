#pragma once

// The program's arguments in UTF-8. Windows hands a console program its
// arguments in the ANSI code page, which cannot spell every folder name; the
// command line itself is UTF-16 and holds them whole.

#include <string>
#include <vector>

namespace mwp {

// The arguments of main, program name first, in UTF-8.
std::vector<std::string> ProgramArgumentsUtf8(int argc, char** argv);

// The system's own spelling of a request for a program's help ("/?" on
// Windows), or "" where it has none.
std::string SystemHelpArgument();

// Whether the system kept in `argument` a quote that its writer meant to end
// it with. Windows keeps a closing quote that a backslash stands before, and
// joins what follows: typed as "C:\Games\" 1280x720, the one argument is
// C:\Games" 1280x720. No file name or option there holds a quote of its own.
bool HoldsAQuoteTheSystemKept(const std::string& argument);

// The same as an argc/argv pair for code written against main's arguments;
// valid as long as the object lives.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv) : arguments_(ProgramArgumentsUtf8(argc, argv)) {
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
  }
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  int count() const { return static_cast<int>(arguments_.size()); }
  char** values() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;  // into arguments_, ended by a null pointer as argv is
};

}  // namespace mwp
