/*
 * Builds the system line from two independent sources, uname for the kernel and the os-release
 * file for the distribution. Each helper returns an empty string when it learns nothing, and
 * DescribeSystem joins what is left.
 */
#include <sys/utsname.h>

#include <cstdint>
#include <vector>

#include "platform/FileReading.h"
#include "platform/SystemDescription.h"

namespace mwp {
namespace {

std::string KernelDescription() {
  struct utsname names;
  if (::uname(&names) != 0) return "";
  return std::string(names.sysname) + " " + names.release + " " + names.version + " " +
         names.machine;
}

// A value of os-release as its shell-like syntax writes it: quoted or bare,
// with backslash escapes inside double quotes.
std::string Unquoted(const std::string& value) {
  if (value.size() < 2 || (value.front() != '"' && value.front() != '\'')) return value;
  std::string text;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    // The character after a backslash is taken literally, so "a\"b" gives a"b. A backslash just
    // before the closing quote stays, as skipping it would copy that quote.
    if (value.front() == '"' && value[i] == '\\' && i + 2 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

// The distribution's own name for itself, e.g. "Debian GNU/Linux 12 (bookworm)".
std::string DistributionName() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes).ok()) continue;
    const std::string text(bytes.begin(), bytes.end());
    const std::string key = "PRETTY_NAME=";
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (text.compare(start, key.size(), key) == 0) {
        return Unquoted(text.substr(start + key.size(), end - start - key.size()));
      }
      start = end + 1;
    }
    // The first file that can be read decides, even when it has no such key.
    return "";
  }
  return "";
}

}  // namespace

std::string DescribeSystem() {
  const std::string kernel = KernelDescription();
  const std::string distribution = DistributionName();
  // With one part empty, the sum is the other part alone, without a stray "; ".
  if (kernel.empty() || distribution.empty()) return kernel + distribution;
  return kernel + "; " + distribution;
}

}  // namespace mwp
