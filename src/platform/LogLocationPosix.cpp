#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/LogLocation.h"

namespace mwp {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// $HOME, or the password database's entry when HOME is unset, as a login
// shell would find it.
std::string HomeFolder() {
  const std::string home = Environment("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return "";
  }
  return found->pw_dir;
}

}  // namespace

std::string LogFilePath() {
  std::string state = Environment("XDG_STATE_HOME");
  // The base directory rules ignore a relative path: it would depend on the
  // current directory of whoever runs the tool.
  if (state.empty() || state.front() != '/') {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    state = home + (home.back() == '/' ? "" : "/") + ".local/state";
  }
  if (state.back() != '/') state += '/';
  return state + "morvessan-widescreen-patch/patch.log";
}

}  // namespace mwp
