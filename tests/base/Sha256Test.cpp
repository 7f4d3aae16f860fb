// The digest against the test vectors of FIPS 180-4 and of the NIST
// examples, fed whole and in uneven pieces.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/Sha256.h"

namespace mwp {
namespace {

struct Vector {
  std::string message;
  std::string digest;
};

std::vector<Vector> StandardVectors() {
  return {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
       "lmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 55, 56 and 64 bytes: the padding fits in the last block, or needs
      // another (digests as sha256sum gives them).
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
}

std::string Digest(const std::string& message, Sha256::Implementation implementation) {
  Sha256 sha(implementation);
  sha.Update(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  return ToHex(sha.Finish());
}

// Both implementations: the SHA instructions where the processor has them,
// and the plain code everywhere.
TEST(Sha256Test, StandardVectorsWholeAndInPieces) {
  if (!Sha256::HasProcessorSupport()) {
    std::cout << "This processor has no SHA instructions: the plain code is tested twice.\n";
  }
  for (const Vector& v : StandardVectors()) {
    for (Sha256::Implementation implementation :
         {Sha256::Implementation::kFastest, Sha256::Implementation::kPortable}) {
      SCOPED_TRACE(v.message.substr(0, 20) + " (" + std::to_string(v.message.size()) +
                   " bytes)" +
                   (implementation == Sha256::Implementation::kPortable ? ", portable" : ""));
      const std::string whole = Digest(v.message, implementation);
      EXPECT_EQ(whole, v.digest);
      for (size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
        Sha256 sha(implementation);
        for (size_t at = 0; at < v.message.size(); at += piece) {
          const size_t size = std::min(piece, v.message.size() - at);
          sha.Update(reinterpret_cast<const uint8_t*>(v.message.data()) + at, size);
        }
        EXPECT_EQ(ToHex(sha.Finish()), whole) << "pieces of " << piece;
      }
    }
  }
}

}  // namespace
}  // namespace mwp
