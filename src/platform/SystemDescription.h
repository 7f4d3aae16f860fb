#pragma once

#include <string>

namespace mwp {

// One line that says which system the tool runs on, for the log that users
// attach to a bug report: on Linux the kernel (as uname names it) and the
// distribution (os-release's PRETTY_NAME); on Windows its version and, under
// Wine, Wine's version and the system below it. Whatever cannot be learnt is
// left out.
std::string DescribeSystem();

}  // namespace mwp
