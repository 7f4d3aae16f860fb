#pragma once

// What a sweep found: the problems of each case, told as one failure of the
// test at its end (a sweep of hundreds of cases would drown in one failure a
// case), and, when MWP_SWEEP_REPORT names a file, every failing case appended
// to it one a line.

#include <string>
#include <utility>
#include <vector>

namespace mwp::sweep_test {

class SweepReport {
 public:
  explicit SweepReport(std::string sweep) : sweep_(std::move(sweep)) {}
  ~SweepReport();
  SweepReport(const SweepReport&) = delete;
  SweepReport& operator=(const SweepReport&) = delete;

  // The problems of one case; none is a case that passed.
  void Add(const std::string& caseName, const std::vector<std::string>& problems);
  // A case that could not be made as planned (its fault never struck, say).
  void Skip(const std::string& caseName, const std::string& why);

 private:
  std::string sweep_;
  int cases_ = 0;
  std::vector<std::string> failures_;
  std::vector<std::string> skipped_;
};

// Whether the whole sweep is asked for (MWP_SWEEP=full), rather than the
// sample that the test suite runs.
bool WholeSweepAsked();
// Whether `name` is in the comma-separated list in the environment variable
// `variable`; every name is when it is unset or empty.
bool Selected(const char* variable, const std::string& name);

}  // namespace mwp::sweep_test
