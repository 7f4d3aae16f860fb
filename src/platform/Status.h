#pragma once

#include <string>
#include <utility>

namespace mwp {

// Outcome of an operation that can fail: either ok, or an error with a message
// meant for the user. Messages name the file concerned and the reason.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) { return Status(std::move(message), ""); }
  // `reason` is the system's own part of the message, e.g. "Permission
  // denied", for callers that word the message themselves.
  static Status Error(std::string message, std::string reason) {
    return Status(std::move(message), std::move(reason));
  }

  bool ok() const { return !failed_; }
  const std::string& message() const { return message_; }
  // The system's reason when the failure came from the system, or else the
  // whole message.
  const std::string& reason() const { return reason_.empty() ? message_ : reason_; }

 private:
  Status(std::string message, std::string reason)
      : failed_(true), message_(std::move(message)), reason_(std::move(reason)) {}

  bool failed_ = false;
  std::string message_;
  std::string reason_;
};

}  // namespace mwp
