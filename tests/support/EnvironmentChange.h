#pragma once

// An environment variable set or unset for the life of an object, for tests
// that make up the places a user's session names (POSIX only).

#include <stdlib.h>

#include <optional>
#include <string>

namespace mwp::testing_support {

class EnvironmentChange {
 public:
  // `value` nullptr: the variable is unset.
  EnvironmentChange(const char* name, const char* value) : name_(name) {
    if (const char* previous = getenv(name)) previous_ = previous;
    Set(value);
  }
  ~EnvironmentChange() { Set(previous_ ? previous_->c_str() : nullptr); }
  EnvironmentChange(const EnvironmentChange&) = delete;
  EnvironmentChange& operator=(const EnvironmentChange&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace mwp::testing_support
