#pragma once

#include <string>
#include <utility>

namespace mwp {

// What went wrong, for callers that act on it rather than only show it.
enum class StatusKind {
  kOk,
  kNotFound,   // the file to read or open is not there
  kIo,         // the system refused or failed a read, write or lookup
  kDamaged,    // a file's content is not what its format says
  kInUse,      // another program holds the file open (Windows' sharing rules)
  kDenied,     // the system refused access: permissions, a protected folder
  kAmbiguous,  // two files answer to one name, and which one the game reads is not defined
  kOther,
};

// Outcome of an operation that can fail: either ok, or an error with a message
// meant for the user. Messages name the file concerned and the reason.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) {
    return Status(StatusKind::kOther, std::move(message), "");
  }
  // `reason` is the system's own part of the message, e.g. "Permission
  // denied", for callers that word the message themselves.
  static Status Error(StatusKind kind, std::string message, std::string reason = "") {
    return Status(kind, std::move(message), std::move(reason));
  }
  // The same failure, its message led by `context` (e.g. the file's name).
  Status WithContext(const std::string& context) const {
    return ok() ? *this : Status(kind_, context + message_, reason_);
  }

  bool ok() const { return kind_ == StatusKind::kOk; }
  StatusKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // The system's reason when the failure came from the system, or else the
  // whole message.
  const std::string& reason() const { return reason_.empty() ? message_ : reason_; }

 private:
  Status(StatusKind kind, std::string message, std::string reason)
      : kind_(kind), message_(std::move(message)), reason_(std::move(reason)) {}

  StatusKind kind_ = StatusKind::kOk;
  std::string message_;
  std::string reason_;
};

}  // namespace mwp
