#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mwp {

// "<length> bytes, SHA-256 <digest>": enough to tell, from a record of a run,
// whether a file is the one someone else has, as sha256sum would show it.
std::string ContentFingerprint(const std::vector<uint8_t>& bytes);

}  // namespace mwp
