/*
 * Gathers the outcome of each case in a sweep and reports it when the object is destroyed, with at
 * most one test failure for the whole sweep. Add counts a case and keeps the text of a failing
 * one, Skip keeps the cases that were not made, and the destructor prints the tally and raises the
 * failure. A report must therefore go out of scope while its test still runs. The two free
 * functions read environment variables to decide how much of a sweep to run.
 */
#include "sweeps/SweepReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace mwp::sweep_test {

namespace {

constexpr size_t kFailuresShown = 25;

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

// The lines of a problem after its first, under it.
std::string Indented(const std::string& text) {
  std::string indented;
  for (size_t at = 0; at < text.size(); ++at) {
    // A newline that ends the text is dropped, so no blank line follows the problem in the report.
    const bool lastNewline = text[at] == '\n' && at + 1 == text.size();
    if (!lastNewline) indented += text[at];
    if (text[at] == '\n' && !lastNewline) indented += "      ";
  }
  return indented;
}

}  // namespace

void SweepReport::Add(const std::string& caseName, const std::vector<std::string>& problems) {
  ++cases_;
  if (problems.empty()) return;
  std::string text = caseName + ":";
  for (const std::string& problem : problems) text += "\n    " + Indented(problem);
  failures_.push_back(text);
  if (const char* file = std::getenv("MWP_SWEEP_REPORT")) {
    // Opened and closed again for each failing case, so the lines already written remain if a
    // later case ends the process.
    std::ofstream out(file, std::ios::app);
    std::string line = sweep_ + " | " + caseName;
    for (const std::string& problem : problems) line += " | " + OneLine(problem);
    out << line << "\n";
  }
}

void SweepReport::Skip(const std::string& caseName, const std::string& why) {
  // A skipped case does not raise cases_ and does not fail the test.
  skipped_.push_back(caseName + ": " + why);
}

SweepReport::~SweepReport() {
  std::cout << sweep_ << ": " << cases_ << " cases, " << failures_.size() << " failed, "
            << skipped_.size() << " not made\n";
  for (const std::string& skipped : skipped_) std::cout << "  not made: " << skipped << "\n";
  if (failures_.empty()) return;
  std::string text = sweep_ + ": " + std::to_string(failures_.size()) + " of " +
                     std::to_string(cases_) + " cases failed\n";
  // With 30 failures the first 25 are spelled out and the text ends in "... and 5 more".
  for (size_t i = 0; i < failures_.size() && i < kFailuresShown; ++i) {
    text += "  " + failures_[i] + "\n";
  }
  if (failures_.size() > kFailuresShown) {
    text += "  ... and " + std::to_string(failures_.size() - kFailuresShown) + " more\n";
  }
  ADD_FAILURE() << text;
}

bool WholeSweepAsked() {
  const char* sweep = std::getenv("MWP_SWEEP");
  return sweep != nullptr && std::string(sweep) == "full";
}

bool Selected(const char* variable, const std::string& name) {
  const char* list = std::getenv(variable);
  if (list == nullptr || *list == '\0') return true;
  // Commas around both the list and the name make only whole names match: "b" is not found in
  // "ab,c". Spaces are not trimmed, so "a, b" does not select "b".
  const std::string names = std::string(",") + list + ",";
  return names.find("," + name + ",") != std::string::npos;
}

}  // namespace mwp::sweep_test
