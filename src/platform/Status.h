#pragma once

#include <string>
#include <utility>

namespace mwp {

// Outcome of an operation that can fail: either ok, or an error with a message
// meant for the user. Messages name the file concerned and the reason.
class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  const std::string& message() const { return message_; }

 private:
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

}  // namespace mwp
