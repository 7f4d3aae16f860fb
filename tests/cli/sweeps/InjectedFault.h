#pragma once

// One fault for the preloaded injector (tests/cli/shims/FaultInjector.cpp): a
// function, which of its calls, and what happens to it; and the shell words
// that put it, or a count of the calls, into one run of the tool.

#include <map>
#include <string>
#include <vector>

namespace mwp::sweep_test {

// The injector's families of calls, as it names them.
const std::vector<std::string>& InjectedFunctions();
// What a struck call does: fail with one of these errnos, or kKill.
const std::vector<std::string>& InjectedErrnos();
constexpr char kKill[] = "KILL";

// A call whose failure means that the disk may not hold what was written.
bool IsDurabilityCall(const std::string& function);

struct InjectedFault {
  std::string function;
  unsigned long occurrence = 1;  // counting from 1, only calls below the folder
  std::string action;            // an errno's name or kKill

  std::string Name() const;
};

// Shell assignments to put before the tool's command: the injector preloaded,
// counting only calls on `folder` and what is below it, striking `fault` and
// noting in `firedFile` that it did.
std::string FaultEnvironment(const InjectedFault& fault, const std::string& folder,
                             const std::string& firedFile);
// The same without a fault, writing how often each function was called to
// `countFile`.
std::string CountingEnvironment(const std::string& folder, const std::string& countFile);
// What CountingEnvironment's file holds.
std::map<std::string, unsigned long> ReadCallCounts(const std::string& countFile);

// The same, and a trace of the calls in `traceFile`.
std::string TracingEnvironment(const std::string& folder, const std::string& countFile,
                               const std::string& traceFile);
// For each function, its calls by the place in the tool that made them: for
// each such place, the occurrences it made.
using CallSites = std::map<std::string, std::map<std::string, std::vector<unsigned long>>>;
CallSites ReadCallSites(const std::string& traceFile);

}  // namespace mwp::sweep_test
