/*
 * Writes a buffer's length and SHA-256 as one line of text; the second overload hashes only when
 * it is given no digest, and otherwise prints the caller's.
 */
#include "base/ContentFingerprint.h"

#include "base/Sha256.h"

namespace mwp {

std::string ContentFingerprint(const std::vector<uint8_t>& bytes) {
  return std::to_string(bytes.size()) + " bytes, SHA-256 " +
         ToHex(ComputeSha256(bytes.data(), bytes.size()));
}

std::string ContentFingerprint(const std::vector<uint8_t>& bytes,
                               const std::optional<Sha256Digest>& digest) {
  if (!digest) return ContentFingerprint(bytes);
  return std::to_string(bytes.size()) + " bytes, SHA-256 " + ToHex(*digest);
}

}  // namespace mwp
