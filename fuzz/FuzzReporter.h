#pragma once

#include <string>

#include "base/RunReporter.h"

// Swallows what a run or an undo would show the user.
class SilentReporter : public mwp::RunReporter {
 public:
  void Log(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
};
