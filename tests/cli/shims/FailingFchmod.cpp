// Preloaded into the command-line tool by the tests: every fchmod fails, as
// it does on a file system that keeps no modes or under a policy that forbids
// it.

#include <sys/stat.h>

#include <cerrno>

extern "C" int fchmod(int, mode_t) {
  errno = EPERM;
  return -1;
}
