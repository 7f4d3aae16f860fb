/*
 * Builds the shell assignments that load the fault injector into one run of the tool, and parses
 * the files that the injector writes. A caller puts the string from one of the environment
 * functions before the command, runs it, and then reads the counts, the trace or the fired file.
 * Each string ends in a space, so that more assignments or the command itself can follow directly.
 */
#include "sweeps/InjectedFault.h"

#include <sstream>

#include "support/GameFolderFixture.h"

namespace mwp::sweep_test {

using cli_test::Quote;

const std::vector<std::string>& InjectedFunctions() {
  static const std::vector<std::string> functions = {
      "rename", "link",      "unlink", "rmdir",           "mkdir",           "opendir", "open",
      "fsync",  "fdatasync", "syncfs", "sync_file_range", "copy_file_range", "fchmod",  "stat",
      "read",   "write",     "chmod"};
  return functions;
}

const std::vector<std::string>& InjectedErrnos() {
  static const std::vector<std::string> errnos = {"EIO",   "ENOSPC", "EACCES",
                                                  "EPERM", "EXDEV",  "EDQUOT"};
  return errnos;
}

bool IsDurabilityCall(const std::string& function) {
  return function == "fsync" || function == "fdatasync" || function == "syncfs" ||
         function == "sync_file_range";
}

std::string InjectedFault::Name() const {
  // The second rename, killed, reads "rename#2 KILL".
  return function + "#" + std::to_string(occurrence) + " " + action;
}

namespace {

// The sanitizers' runtime wants to come first among the preloaded libraries;
// the injector must, to see the calls.
std::string Preloaded(const std::string& folder) {
  // The shell expands the old ASAN_OPTIONS inside the double quotes, so settings already in the
  // environment are kept and this one is added last.
  return "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" +
         Quote(MWP_FAULT_INJECTOR_PATH) + " MWP_FAULT_PATH_PREFIX=" + Quote(folder) + " ";
}

}  // namespace

std::string FaultEnvironment(const InjectedFault& fault, const std::string& folder,
                             const std::string& firedFile) {
  // Function and action go in unquoted and so must each be a single shell word, as the names in
  // the two lists above are.
  return Preloaded(folder) + "MWP_FAULT_FUNCTION=" + fault.function +
         " MWP_FAULT_OCCURRENCE=" + std::to_string(fault.occurrence) +
         " MWP_FAULT_ACTION=" + fault.action + " MWP_FAULT_FIRED_FILE=" + Quote(firedFile) + " ";
}

std::string CountingEnvironment(const std::string& folder, const std::string& countFile) {
  return Preloaded(folder) + "MWP_FAULT_COUNT_FILE=" + Quote(countFile) + " ";
}

std::string TracingEnvironment(const std::string& folder, const std::string& countFile,
                               const std::string& traceFile) {
  return CountingEnvironment(folder, countFile) + "MWP_FAULT_TRACE_FILE=" + Quote(traceFile) + " ";
}

// Takes three fields at a time until the text ends or a number does not parse. The lines "open 1
// a", "open 2 b" and "open 3 a" give "open" the places a with 1 and 3, and b with 2.
CallSites ReadCallSites(const std::string& traceFile) {
  CallSites sites;
  std::istringstream lines(cli_test::ReadText(traceFile));
  std::string function;
  unsigned long occurrence = 0;
  std::string site;
  while (lines >> function >> occurrence >> site) sites[function][site].push_back(occurrence);
  return sites;
}

std::map<std::string, unsigned long> ReadCallCounts(const std::string& countFile) {
  std::map<std::string, unsigned long> counts;
  std::istringstream lines(cli_test::ReadText(countFile));
  std::string function;
  // A function without a line gets no entry, so at() throws for it; a second line for the same
  // function replaces the first.
  unsigned long count = 0;
  while (lines >> function >> count) counts[function] = count;
  return counts;
}

}  // namespace mwp::sweep_test
