#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Sha256.h"

namespace mwp {

// "<length> bytes, SHA-256 <digest>": enough to tell, from a record of a run,
// whether a file is the one someone else has, as sha256sum would show it.
std::string ContentFingerprint(const std::vector<uint8_t>& bytes);
// The same of bytes whose digest is known already, so that they are not
// hashed again.
std::string ContentFingerprint(const std::vector<uint8_t>& bytes,
                               const std::optional<Sha256Digest>& digest);

}  // namespace mwp
