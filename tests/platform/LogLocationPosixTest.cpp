// The log's place on POSIX systems, by the base directory rules for state.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/LogLocation.h"

namespace mwp {
namespace {

// Sets or unsets an environment variable for as long as it lives.
class VariableChange {
 public:
  // Keeps the name's pointer, not a copy, so the name must outlive the object, as the string
  // literals passed below do.
  VariableChange(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv and unsetenv may invalidate the pointer that getenv
    // returned.
    if (const char* previous = std::getenv(name)) previous_ = previous;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~VariableChange() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would put the variable back a second time, perhaps over a later change.
  VariableChange(const VariableChange&) = delete;
  VariableChange& operator=(const VariableChange&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(LogLocationPosixTest, FollowsXdgStateHomeAndFallsBackToTheHomeFolder) {
  const struct passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // Copied at once, as a later lookup of a user may overwrite the entry.
  const std::string ownHome = user->pw_dir;
  const struct {
    const char* stateHome;  // nullptr: unset
    const char* home;       // nullptr: unset
    std::string log;
  } cases[] = {
      {"/var/x/state", "/home/u", "/var/x/state/morvessan-widescreen-patch/patch.log"},
      {"/var/x/state/", "/home/u", "/var/x/state/morvessan-widescreen-patch/patch.log"},
      {nullptr, "/home/u", "/home/u/.local/state/morvessan-widescreen-patch/patch.log"},
      {"", "/home/u", "/home/u/.local/state/morvessan-widescreen-patch/patch.log"},
      {"relative/state", "/home/u", "/home/u/.local/state/morvessan-widescreen-patch/patch.log"},
      {nullptr, nullptr, ownHome + "/.local/state/morvessan-widescreen-patch/patch.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stateHome == nullptr ? "(unset)" : c.stateHome);
    // Both changes end with each pass, so every case starts from the environment the test began
    // with. In the fifth case "relative/state" is not absolute, so the log is expected under
    // /home/u/.local/state, as if the variable were unset.
    VariableChange state("XDG_STATE_HOME", c.stateHome);
    VariableChange home("HOME", c.home);
    EXPECT_EQ(LogFilePath(), c.log);
  }
}

}  // namespace
}  // namespace mwp
