#pragma once

// SHA-256 (FIPS 180-4), for the record of the backups: a digest that anyone
// can check by hand with sha256sum.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mwp {

using Sha256Digest = std::array<uint8_t, 32>;

// Fed in pieces of any size; Finish may be called once.
class Sha256 {
 public:
  // The processor's SHA instructions where it has them (x86 SHA extensions:
  // the backups are hashed on every run, and they are ten times faster), or
  // plain code that runs anywhere. Both give the same digest; kPortable is
  // there so that tests can hold the two to each other on any machine.
  enum class Implementation { kFastest, kPortable };

  explicit Sha256(Implementation implementation = Implementation::kFastest);
  void Update(const uint8_t* data, size_t size);
  Sha256Digest Finish();

  // Whether kFastest uses the processor's SHA instructions here.
  static bool HasProcessorSupport();

 private:
  // Folds `blocks` blocks of 64 bytes into the state.
  void Compress(const uint8_t* data, size_t blocks);

  bool useProcessor_;
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  size_t blockUsed_ = 0;
  uint64_t totalBytes_ = 0;
};

Sha256Digest ComputeSha256(const uint8_t* data, size_t size);

// 64 lower-case hexadecimal digits, as sha256sum prints them.
std::string ToHex(const Sha256Digest& digest);

}  // namespace mwp
